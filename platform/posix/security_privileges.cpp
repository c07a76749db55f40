// The well-known privilege names and their locally unique identifiers,
// which are fixed on every system.

#include <string_view>

#include "platform/error.h"
#include "platform/posix/security_internal.h"
#include "platform/security.h"
#include "platform/text.h"

namespace platform::posix::security {

namespace {

struct PrivilegeName {
    const wchar_t* name;
    DWORD luid;
};

constexpr PrivilegeName kPrivileges[] = {
    {L"SeCreateTokenPrivilege", 2},
    {L"SeAssignPrimaryTokenPrivilege", 3},
    {L"SeLockMemoryPrivilege", 4},
    {L"SeIncreaseQuotaPrivilege", 5},
    {L"SeMachineAccountPrivilege", 6},
    {L"SeTcbPrivilege", 7},
    {L"SeSecurityPrivilege", 8},
    {L"SeTakeOwnershipPrivilege", 9},
    {L"SeLoadDriverPrivilege", 10},
    {L"SeSystemProfilePrivilege", 11},
    {L"SeSystemtimePrivilege", 12},
    {L"SeProfileSingleProcessPrivilege", 13},
    {L"SeIncreaseBasePriorityPrivilege", 14},
    {L"SeCreatePagefilePrivilege", 15},
    {L"SeCreatePermanentPrivilege", 16},
    {L"SeBackupPrivilege", 17},
    {L"SeRestorePrivilege", 18},
    {L"SeShutdownPrivilege", 19},
    {L"SeDebugPrivilege", 20},
    {L"SeAuditPrivilege", 21},
    {L"SeSystemEnvironmentPrivilege", 22},
    {L"SeChangeNotifyPrivilege", 23},
    {L"SeRemoteShutdownPrivilege", 24},
    {L"SeUndockPrivilege", 25},
    {L"SeSyncAgentPrivilege", 26},
    {L"SeEnableDelegationPrivilege", 27},
    {L"SeManageVolumePrivilege", 28},
    {L"SeImpersonatePrivilege", 29},
    {L"SeCreateGlobalPrivilege", 30},
    {L"SeTrustedCredManAccessPrivilege", 31},
    {L"SeRelabelPrivilege", 32},
    {L"SeIncreaseWorkingSetPrivilege", 33},
    {L"SeTimeZonePrivilege", 34},
    {L"SeCreateSymbolicLinkPrivilege", 35},
    {L"SeDelegateSessionUserImpersonatePrivilege", 36},
};

}  // namespace

std::optional<DWORD> PrivilegeLuid(std::wstring_view name) {
    for (const auto& privilege : kPrivileges) {
        if (EqualsIgnoreCase(name, privilege.name)) return privilege.luid;
    }
    return std::nullopt;
}

}  // namespace platform::posix::security

namespace platform {

bool LookupPrivilegeValueW(const wchar_t* systemName, const wchar_t* name, LUID* luid) {
    if (name == nullptr || luid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Only the local system is known.
    if (systemName != nullptr && *systemName != L'\0') {
        SetLastError(ERROR_BAD_NETPATH);
        return false;
    }
    const auto value = posix::security::PrivilegeLuid(name);
    if (!value) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return false;
    }
    luid->LowPart = *value;
    luid->HighPart = 0;
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
