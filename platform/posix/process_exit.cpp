// Child processes: waiting, exit codes, termination; and the end of this
// process.
//
// Exit codes are 32-bit: the host's exit status byte is sign-extended, so a
// program that ends with -10 reports 0xFFFFFFF6 as on Windows. A child
// killed by a signal reports the status of the matching Windows exception:
//   SIGSEGV, SIGBUS  0xC0000005 (access violation)
//   SIGILL           0xC000001D (illegal instruction)
//   SIGFPE           0xC0000094 (integer division by zero)
//   SIGABRT          3          (what the C runtime's abort() ends with)
//   any other        0xC000013A (ended from outside)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform/error.h"
#include "platform/posix/console_terminal.h"
#include "platform/posix/process_internal.h"
#include "platform/process.h"
#include "platform/sync.h"

namespace platform {

namespace posix {

DWORD ExitCodeFromStatus(int status) {
    if (WIFEXITED(status)) {
        const auto byte = static_cast<signed char>(WEXITSTATUS(status));
        return static_cast<DWORD>(static_cast<LONG>(byte));
    }
    if (!WIFSIGNALED(status)) return 0;
    switch (WTERMSIG(status)) {
    case SIGSEGV:
    case SIGBUS: return 0xC0000005;
    case SIGILL: return 0xC000001D;
    case SIGFPE: return 0xC0000094;
    case SIGABRT: return 3;
    default: return 0xC000013A;
    }
}

ChildProcess::~ChildProcess() {
    std::lock_guard lock(mutex_);
    if (PollLocked()) return;
    try {
        std::thread([pid = pid_] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: the child stays a zombie until this process ends.
    }
}

bool ChildProcess::PollLocked() {
    if (ended_) return true;
    int status = 0;
    pid_t result = 0;
    do {
        result = ::waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        ended_ = true;
        exitCode_ = ExitCodeFromStatus(status);
    } else if (result < 0) {
        // Reaped by someone else: it has ended, its code is lost.
        ended_ = true;
        exitCode_ = 0;
    }
    return ended_;
}

bool ChildProcess::Ended(DWORD* exitCode) {
    std::lock_guard lock(mutex_);
    if (!PollLocked()) return false;
    *exitCode = exitCode_;
    return true;
}

DWORD ChildProcess::Wait(DWORD timeout) {
    Deadline deadline(timeout);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (PollLocked()) return WAIT_OBJECT_0;
        }
        if (deadline.Expired()) return WAIT_TIMEOUT;
        std::this_thread::sleep_for(deadline.NextPause());
    }
}

bool ChildProcess::Terminate(DWORD exitCode) {
    std::lock_guard lock(mutex_);
    if (PollLocked()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    exitCode_ = exitCode;
    return true;
}

}  // namespace posix

namespace {

posix::ChildProcess* ChildOf(HANDLE handle) {
    auto* process = handle == nullptr || handle == INVALID_HANDLE_VALUE ? nullptr
                                                                        : dynamic_cast<posix::ProcessHandle*>(handle);
    if (process == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &process->child();
}

}  // namespace

bool GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    auto* child = ChildOf(process);
    if (child == nullptr) return false;
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!child->Ended(exitCode)) *exitCode = STILL_ACTIVE;
    return true;
}

bool TerminateProcess(HANDLE process, UINT exitCode) {
    auto* child = ChildOf(process);
    return child != nullptr && child->Terminate(exitCode);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

void ExitProcess(UINT exitCode) {
    // At once, as the system ends a process: no destructors run, and named
    // mutexes still owned are left abandoned. The host keeps the low byte.
    // The user's terminal gets its own settings back, as the system's
    // console keeps them apart from the program's.
    std::fflush(nullptr);
    posix::RestoreOriginalSettings();
    ::_exit(static_cast<int>(exitCode));
}

}  // namespace platform
