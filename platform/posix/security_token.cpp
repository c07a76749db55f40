// The process's token: its groups and privileges come from the machine
// settings token.administrator, token.elevated and token.privileges, unless
// the process runs as a standard user (access_token.h), whose token holds
// what a standard user's holds on Windows.
//
// The privileges' enabled state belongs to the process and is held in
// memory. It is built at first use and built afresh when the process turns
// to another machine or the machine's list of privileges changes. Every
// privilege starts disabled, except SeChangeNotifyPrivilege, which every
// token of the system has enabled by default.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/access_token.h"
#include "platform/posix/machine.h"
#include "platform/posix/security_internal.h"
#include "platform/security.h"
#include "platform/text.h"

namespace platform::posix::security {

namespace {

constexpr DWORD kChangeNotifyLuid = 23;
constexpr std::size_t kPrivilegesOffset = 4;  // after PrivilegeCount
constexpr std::size_t kEntrySize = sizeof(LUID_AND_ATTRIBUTES);

constexpr DWORD kTokenRead = 0x00020008;
constexpr DWORD kTokenWrite = 0x000200E0;
constexpr DWORD kTokenExecute = 0x00020000;
constexpr DWORD kTokenAllAccess = 0x000F01FF;
constexpr DWORD kMaximumAllowed = 0x02000000;

struct HeldPrivilege {
    DWORD luid;
    DWORD attributes;
};

struct ProcessToken {
    std::mutex mutex;
    std::string builtFrom;  // machine directory and privilege list of the state below
    std::vector<HeldPrivilege> privileges;  // ordered by identifier
};

ProcessToken& Token() {
    static ProcessToken token;
    return token;
}

std::vector<HeldPrivilege> ParseHeld(const std::string& list) {
    std::vector<HeldPrivilege> held;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string name = list.substr(start, end - start);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        const auto luid = PrivilegeLuid(Utf8ToWide(name));
        const bool duplicate = luid && std::any_of(held.begin(), held.end(), [&](const HeldPrivilege& p) {
            return p.luid == *luid;
        });
        if (luid && !duplicate) {
            held.push_back({*luid, *luid == kChangeNotifyLuid ? SE_PRIVILEGE_ENABLED_BY_DEFAULT | SE_PRIVILEGE_ENABLED
                                                              : 0});
        }
        start = end + 1;
    }
    std::sort(held.begin(), held.end(), [](const HeldPrivilege& a, const HeldPrivilege& b) { return a.luid < b.luid; });
    return held;
}

// The process token's state, current with the machine. Hold the mutex.
constexpr const char* kStandardUserPrivileges =
    "SeShutdownPrivilege,SeChangeNotifyPrivilege,SeUndockPrivilege,SeIncreaseWorkingSetPrivilege,SeTimeZonePrivilege";

std::vector<HeldPrivilege>& PrivilegesLocked(ProcessToken& token) {
    const std::string list =
        RunsAsStandardUser() ? kStandardUserPrivileges : GetSetting("token.privileges").value_or("");
    const std::string source = MachineDirectory().string() + '\n' + list;
    if (source != token.builtFrom) {
        token.builtFrom = source;
        token.privileges = ParseHeld(list);
    }
    return token.privileges;
}

HeldPrivilege* Find(std::vector<HeldPrivilege>& privileges, const LUID& luid) {
    if (luid.HighPart != 0) return nullptr;
    for (auto& privilege : privileges) {
        if (privilege.luid == luid.LowPart) return &privilege;
    }
    return nullptr;
}

LUID_AND_ATTRIBUTES EntryAt(const TOKEN_PRIVILEGES* state, std::size_t index) {
    LUID_AND_ATTRIBUTES entry{};
    std::memcpy(&entry, reinterpret_cast<const BYTE*>(state) + kPrivilegesOffset + index * kEntrySize, kEntrySize);
    return entry;
}

DWORD PrivilegesSize(std::size_t count) { return static_cast<DWORD>(kPrivilegesOffset + count * kEntrySize); }

// Writes count and entries into a caller's TOKEN_PRIVILEGES buffer (whose
// room has been checked).
void WritePrivileges(void* buffer, const std::vector<HeldPrivilege>& entries) {
    auto* bytes = static_cast<BYTE*>(buffer);
    const DWORD count = static_cast<DWORD>(entries.size());
    std::memcpy(bytes, &count, sizeof count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LUID_AND_ATTRIBUTES entry{{entries[i].luid, 0}, entries[i].attributes};
        std::memcpy(bytes + kPrivilegesOffset + i * kEntrySize, &entry, kEntrySize);
    }
}

class TokenObject final : public KernelObject {
public:
    explicit TokenObject(DWORD access) : access_(access) {}
    bool Allows(DWORD rights) const { return (access_ & rights) == rights; }

private:
    DWORD access_;
};

DWORD MapTokenAccess(DWORD access) {
    DWORD mapped = access & 0x00FFFFFF;
    if ((access & (GENERIC_ALL | kMaximumAllowed)) != 0) mapped |= kTokenAllAccess;
    if ((access & GENERIC_READ) != 0) mapped |= kTokenRead;
    if ((access & GENERIC_WRITE) != 0) mapped |= kTokenWrite;
    if ((access & 0x20000000u) != 0) mapped |= kTokenExecute;
    return mapped;
}

TokenObject* AsToken(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    return dynamic_cast<TokenObject*>(handle);
}

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// The groups of the process token that are enabled: everyone's groups, and
// Administrators only for an elevated administrator (a filtered token has it
// for deny only).
bool IsEnabledGroup(std::span<const BYTE> sid) {
    const std::string_view alias = AliasOfSid(sid);
    if (alias == "WD" || alias == "AU" || alias == "IU" || alias == "BU") return true;
    if (alias == "BA") {
        return !RunsAsStandardUser() && SettingIsYes("token.administrator") && SettingIsYes("token.elevated");
    }
    return false;
}

}  // namespace

}  // namespace platform::posix::security

namespace platform {

using namespace posix::security;

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

bool OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) {
    if (token == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (process == nullptr) return Fail(ERROR_INVALID_HANDLE);
    // Only the own process's token is reachable here.
    if (process != GetCurrentProcess()) return Fail(ERROR_ACCESS_DENIED);
    *token = new TokenObject(MapTokenAccess(access));
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool AdjustTokenPrivileges(HANDLE token, bool disableAll, const TOKEN_PRIVILEGES* newState, DWORD bufferLength,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
    const TokenObject* object = AsToken(token);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (!object->Allows(TOKEN_ADJUST_PRIVILEGES) || (previousState != nullptr && !object->Allows(TOKEN_QUERY))) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (!disableAll && newState == nullptr) return Fail(ERROR_INVALID_PARAMETER);

    auto& state = Token();
    std::lock_guard guard(state.mutex);
    std::vector<HeldPrivilege> privileges = PrivilegesLocked(state);
    std::vector<HeldPrivilege> previous;  // the former state of what changes
    bool notAllAssigned = false;
    auto change = [&](HeldPrivilege& privilege, bool remove, bool enable) {
        const bool enabled = (privilege.attributes & SE_PRIVILEGE_ENABLED) != 0;
        if (!remove && enabled == enable) return;
        const bool recorded = std::any_of(previous.begin(), previous.end(),
                                          [&](const HeldPrivilege& p) { return p.luid == privilege.luid; });
        if (!recorded) previous.push_back(privilege);
        if (remove) {
            privilege.attributes = SE_PRIVILEGE_REMOVED;
        } else {
            privilege.attributes = enable ? privilege.attributes | SE_PRIVILEGE_ENABLED
                                          : privilege.attributes & ~SE_PRIVILEGE_ENABLED;
        }
    };
    if (disableAll) {
        for (auto& privilege : privileges) {
            if ((privilege.attributes & SE_PRIVILEGE_REMOVED) == 0) change(privilege, false, false);
        }
    } else {
        for (std::size_t i = 0; i < newState->PrivilegeCount; ++i) {
            const LUID_AND_ATTRIBUTES entry = EntryAt(newState, i);
            HeldPrivilege* privilege = Find(privileges, entry.Luid);
            if (privilege == nullptr || (privilege->attributes & SE_PRIVILEGE_REMOVED) != 0) {
                notAllAssigned = true;
                continue;
            }
            change(*privilege, (entry.Attributes & SE_PRIVILEGE_REMOVED) != 0,
                   (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0);
        }
    }
    const DWORD needed = PrivilegesSize(previous.size());
    if (previousState != nullptr) {
        if (returnLength != nullptr) *returnLength = needed;
        // Too little room: nothing is changed at all.
        if (bufferLength < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
        WritePrivileges(previousState, previous);
    }
    // Removed privileges are gone from the token for good.
    privileges.erase(std::remove_if(privileges.begin(), privileges.end(),
                                    [](const HeldPrivilege& p) { return p.attributes == SE_PRIVILEGE_REMOVED; }),
                     privileges.end());
    PrivilegesLocked(state) = std::move(privileges);
    SetLastError(notAllAssigned ? ERROR_NOT_ALL_ASSIGNED : ERROR_SUCCESS);
    return true;
}

bool GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, void* information, DWORD length,
                         DWORD* returnLength) {
    const TokenObject* object = AsToken(token);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (!object->Allows(TOKEN_QUERY)) return Fail(ERROR_ACCESS_DENIED);
    if (infoClass != TokenPrivileges || returnLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    auto& state = Token();
    std::lock_guard guard(state.mutex);
    const auto& privileges = PrivilegesLocked(state);
    *returnLength = PrivilegesSize(privileges.size());
    if (information == nullptr || length < *returnLength) return Fail(ERROR_INSUFFICIENT_BUFFER);
    WritePrivileges(information, privileges);
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool CheckTokenMembership(HANDLE token, const void* sid, bool* isMember) {
    if (isMember == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (token != nullptr) {
        // A token given explicitly must be an impersonation token; the
        // process token is a primary one.
        return Fail(AsToken(token) != nullptr ? ERROR_NO_IMPERSONATION_TOKEN : ERROR_INVALID_HANDLE);
    }
    const auto* bytes = static_cast<const BYTE*>(sid);
    const std::size_t length = SidLength(bytes, kUnbounded);
    if (length == 0) return Fail(ERROR_INVALID_SID);
    *isMember = IsEnabledGroup({bytes, length});
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool IsPrivilegeEnabled(const wchar_t* name) {
    const auto luid = name != nullptr ? PrivilegeLuid(name) : std::nullopt;
    if (!luid) return false;
    auto& state = Token();
    std::lock_guard guard(state.mutex);
    HeldPrivilege* privilege = Find(PrivilegesLocked(state), LUID{*luid, 0});
    return privilege != nullptr && (privilege->attributes & SE_PRIVILEGE_ENABLED) != 0;
}

}  // namespace platform
