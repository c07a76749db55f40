// Pieces shared by the process functions of this machine.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/sync_objects.h"
#include "platform/types.h"

namespace platform::posix {

// The environment variable through which a child started by CreateProcessW
// receives its exact Windows command line.
inline constexpr const char* kCommandLineVariable = "INSTALLER_COMMAND_LINE";

// The Windows argument rules without the empty-line special case.
std::vector<std::wstring> SplitArguments(std::wstring_view commandLine);

// A child process started by this process; reaped exactly once.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running when its last handle closes is reaped in the
    // background, so that no zombie stays behind.
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // Whether it has ended; *exitCode receives its exit code then.
    bool Ended(DWORD* exitCode);
    DWORD Wait(DWORD timeout);
    // False (ERROR_ACCESS_DENIED) when it has already ended.
    bool Terminate(DWORD exitCode);

private:
    bool PollLocked();

    const pid_t pid_;
    std::mutex mutex_;
    bool ended_ = false;
    DWORD exitCode_ = 0;
};

// hProcess and hThread of a started program: both name the child.
class ProcessHandle final : public Waitable {
public:
    explicit ProcessHandle(std::shared_ptr<ChildProcess> child) : child_(std::move(child)) {}
    DWORD Wait(DWORD timeout) override { return child_->Wait(timeout); }
    ChildProcess& child() const { return *child_; }

private:
    std::shared_ptr<ChildProcess> child_;
};

// The 32-bit exit code of a host wait status: the exit status byte
// sign-extended; a death by signal as the Windows status of the matching
// exception (see process_exit.cpp).
DWORD ExitCodeFromStatus(int status);

}  // namespace platform::posix
