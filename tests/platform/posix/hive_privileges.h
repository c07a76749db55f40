// Saving a key to a file needs the backup privilege switched on, restoring
// one the restore privilege.
#pragma once

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/security.h"

namespace testing_support {

inline bool EnablePrivilege(const wchar_t* name) {
    using namespace platform;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
    TOKEN_PRIVILEGES state{1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
    const bool enabled = LookupPrivilegeValueW(nullptr, name, &state.Privileges[0].Luid) &&
                         AdjustTokenPrivileges(token, false, &state, 0, nullptr, nullptr) &&
                         GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return enabled;
}

inline bool EnableHivePrivileges() {
    return EnablePrivilege(L"SeBackupPrivilege") && EnablePrivilege(L"SeRestorePrivilege");
}

}  // namespace testing_support
