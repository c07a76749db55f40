// Control events from the host's signals. A signal handler may do almost
// nothing safely, so it only writes the signal's number into a pipe; a
// thread of its own reads the pipe and calls the routines, the last added
// first. When none handles the event the process ends as the signal would
// have ended it, its terminal settings put back first.
//
// The handlers are in place only while some routine is: without one the
// signals act as the host's defaults. A signal the process was started with
// ignored (nohup, a background job) stays ignored.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/posix/console_terminal.h"
#include "platform/posix/host_error.h"

namespace platform {

namespace {

struct ControlSignal {
    int number;
    DWORD event;
};
constexpr std::array<ControlSignal, 4> kControlSignals{{
    {SIGINT, CTRL_C_EVENT},
    {SIGQUIT, CTRL_BREAK_EVENT},
    {SIGHUP, CTRL_CLOSE_EVENT},
    {SIGTERM, CTRL_SHUTDOWN_EVENT},
}};

// The pipe's write end, for the signal handler; -1 before the pipe exists.
std::atomic<int> g_signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void OnControlSignal(int number) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe drops the signal: the thread has plenty of them to handle.
    [[maybe_unused]] const ssize_t wrote = ::write(g_signalPipe.load(), &byte, 1);
    errno = savedErrno;
}

struct ControlRoutines {
    std::mutex mutex;
    std::vector<PHANDLER_ROUTINE> routines;
    int readEnd = -1;
    bool threadStarted = false;
    // The actions the handlers replaced; installed[i] for those in place.
    std::array<struct sigaction, kControlSignals.size()> previous{};
    std::array<bool, kControlSignals.size()> installed{};
};

// Never destroyed: the thread keeps using it while the process ends.
ControlRoutines& Routines() {
    static auto* routines = new ControlRoutines;
    return *routines;
}

[[noreturn]] void EndAsSignalWould(int number) {
    posix::RestoreOriginalSettings();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(number, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

DWORD EventOf(int number) {
    for (const auto& signal : kControlSignals) {
        if (signal.number == number) return signal.event;
    }
    return CTRL_SHUTDOWN_EVENT;
}

void Dispatch(int number) {
    std::vector<PHANDLER_ROUTINE> routines;
    {
        auto& state = Routines();
        std::lock_guard lock(state.mutex);
        routines = state.routines;
    }
    // Called without the lock, so a routine may add or remove routines.
    const DWORD event = EventOf(number);
    for (auto routine = routines.rbegin(); routine != routines.rend(); ++routine) {
        if ((*routine)(event) != 0) return;
    }
    EndAsSignalWould(number);
}

void DispatchForever(int readEnd) {
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = ::read(readEnd, &number, 1);
        if (got == 1) {
            Dispatch(number);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

// The pipe and the thread, made with the first routine and kept. Called
// with the lock held.
bool StartDispatcher(ControlRoutines& state) {
    if (state.threadStarted) return true;
    if (state.readEnd < 0) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return posix::FailFromErrno();
        // The handler never blocks: a full pipe drops the signal instead.
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        state.readEnd = ends[0];
        g_signalPipe = ends[1];
    }
    try {
        std::thread(DispatchForever, state.readEnd).detach();
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    state.threadStarted = true;
    return true;
}

void InstallHandlers(ControlRoutines& state) {
    for (std::size_t i = 0; i < kControlSignals.size(); ++i) {
        struct sigaction current {};
        if (sigaction(kControlSignals[i].number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction handler {};
        handler.sa_handler = OnControlSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        state.installed[i] = sigaction(kControlSignals[i].number, &handler, &state.previous[i]) == 0;
    }
}

void RemoveHandlers(ControlRoutines& state) {
    for (std::size_t i = 0; i < kControlSignals.size(); ++i) {
        if (!state.installed[i]) continue;
        sigaction(kControlSignals[i].number, &state.previous[i], nullptr);
        state.installed[i] = false;
    }
}

bool AddRoutine(ControlRoutines& state, PHANDLER_ROUTINE routine) {
    if (!StartDispatcher(state)) return false;
    state.routines.push_back(routine);
    if (state.routines.size() == 1) InstallHandlers(state);
    return true;
}

bool RemoveRoutine(ControlRoutines& state, PHANDLER_ROUTINE routine) {
    const auto found = std::find(state.routines.rbegin(), state.routines.rend(), routine);
    if (found == state.routines.rend()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    state.routines.erase(std::next(found).base());
    if (state.routines.empty()) RemoveHandlers(state);
    return true;
}

}  // namespace

bool SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, bool add) {
    if (routine == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    auto& state = Routines();
    std::lock_guard lock(state.mutex);
    return add ? AddRoutine(state, routine) : RemoveRoutine(state, routine);
}

}  // namespace platform
