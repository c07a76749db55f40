// Control events. The layer's routines are not the system's kind of routine
// (calling convention, return type), so one routine of ours stands for all
// of them with the system and calls them, the last added first. When none
// handles the event, the console modes the program found come back before
// the system ends the process.

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/console.h"
#include "platform/win32/console_original.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

struct ControlRoutines {
    std::mutex mutex;
    std::vector<PHANDLER_ROUTINE> routines;
};

// Never destroyed: the system calls the bridge on a thread of its own, also
// while the process ends.
ControlRoutines& Routines() {
    static auto* routines = new ControlRoutines;
    return *routines;
}

BOOL WINAPI Bridge(::DWORD event) {
    std::vector<PHANDLER_ROUTINE> routines;
    {
        auto& state = Routines();
        std::lock_guard lock(state.mutex);
        routines = state.routines;
    }
    // Called without the lock, so a routine may add or remove routines.
    for (auto routine = routines.rbegin(); routine != routines.rend(); ++routine) {
        if ((*routine)(event) != 0) return TRUE;
    }
    win32::console::RestoreOriginalModes();
    return FALSE;
}

bool AddRoutine(ControlRoutines& state, PHANDLER_ROUTINE routine) {
    if (state.routines.empty() && ::SetConsoleCtrlHandler(Bridge, TRUE) == FALSE) return false;
    state.routines.push_back(routine);
    return true;
}

bool RemoveRoutine(ControlRoutines& state, PHANDLER_ROUTINE routine) {
    const auto found = std::find(state.routines.rbegin(), state.routines.rend(), routine);
    if (found == state.routines.rend()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    state.routines.erase(std::next(found).base());
    // Without routines the system's own handling is back in place.
    if (state.routines.empty()) ::SetConsoleCtrlHandler(Bridge, FALSE);
    return true;
}

}  // namespace

bool SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, bool add) {
    if (routine == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    auto& state = Routines();
    std::lock_guard lock(state.mutex);
    return add ? AddRoutine(state, routine) : RemoveRoutine(state, routine);
}

}  // namespace platform
