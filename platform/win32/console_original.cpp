#include "platform/win32/console_original.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win32/windows_api.h"

namespace platform::win32::console {

namespace {

struct SavedMode {
    HANDLE console;
    DWORD mode;
};

struct SavedModes {
    std::mutex mutex;
    std::vector<SavedMode> modes;
    bool restoreAtExit = false;
};

// Never destroyed: the exit handler and the control-event thread use it
// while static objects are being torn down.
SavedModes& Saved() {
    static auto* saved = new SavedModes;
    return *saved;
}

void RestoreAtExit() { RestoreOriginalModes(); }

}  // namespace

void RememberOriginalMode(HANDLE console, DWORD mode) {
    auto& saved = Saved();
    std::lock_guard lock(saved.mutex);
    for (const auto& known : saved.modes) {
        if (known.console == console) return;
    }
    saved.modes.push_back({console, mode});
    if (!saved.restoreAtExit) saved.restoreAtExit = std::atexit(RestoreAtExit) == 0;
}

void RestoreOriginalModes() {
    auto& saved = Saved();
    std::lock_guard lock(saved.mutex);
    // Putting back never disturbs the caller's last error.
    const ::DWORD error = ::GetLastError();
    for (const auto& known : saved.modes) ::SetConsoleMode(Native(known.console), known.mode);
    ::SetLastError(error);
}

}  // namespace platform::win32::console
