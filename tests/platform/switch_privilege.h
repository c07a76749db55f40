// Switches a privilege of the process token on or off (saving a key needs
// the backup privilege switched on, restoring one the restore privilege).
#pragma once

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/security.h"

namespace testing_support {

inline bool SwitchPrivilege(const wchar_t* name, bool enable) {
    using namespace platform;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
    TOKEN_PRIVILEGES state{1, {{{0, 0}, enable ? SE_PRIVILEGE_ENABLED : 0}}};
    const bool switched = LookupPrivilegeValueW(nullptr, name, &state.Privileges[0].Luid) &&
                          AdjustTokenPrivileges(token, false, &state, 0, nullptr, nullptr) &&
                          GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return switched;
}

// Switches a privilege on for a scope and back as it was after.
class PrivilegeOn {
public:
    explicit PrivilegeOn(const wchar_t* name) : name_(name), wasOn_(platform::IsPrivilegeEnabled(name)) {
        switched_ = SwitchPrivilege(name, true);
    }
    PrivilegeOn(const PrivilegeOn&) = delete;
    PrivilegeOn& operator=(const PrivilegeOn&) = delete;
    ~PrivilegeOn() { SwitchPrivilege(name_, wasOn_); }

    bool switched() const { return switched_; }

private:
    const wchar_t* name_;
    bool wasOn_;
    bool switched_ = false;
};

}  // namespace testing_support
