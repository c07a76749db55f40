// The process's token, its privileges and its groups, from the system. The
// layer's TOKEN_PRIVILEGES is laid out as the system's, so privilege lists
// pass straight through.

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

static_assert(sizeof(LUID_AND_ATTRIBUTES) == sizeof(::LUID_AND_ATTRIBUTES) &&
              offsetof(LUID_AND_ATTRIBUTES, Attributes) == offsetof(::LUID_AND_ATTRIBUTES, Attributes));
static_assert(sizeof(TOKEN_PRIVILEGES) == sizeof(::TOKEN_PRIVILEGES) &&
              offsetof(TOKEN_PRIVILEGES, Privileges) == offsetof(::TOKEN_PRIVILEGES, Privileges));
static_assert(static_cast<int>(TokenPrivileges) == static_cast<int>(::TokenPrivileges));

::PTOKEN_PRIVILEGES Native(const TOKEN_PRIVILEGES* state) {
    return reinterpret_cast<::PTOKEN_PRIVILEGES>(const_cast<TOKEN_PRIVILEGES*>(state));
}

bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

// Puts the thread's last error back on every path out of a query that must
// not disturb it.
class KeepLastError {
public:
    KeepLastError() : saved_(::GetLastError()) {}
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;
    ~KeepLastError() { ::SetLastError(saved_); }

private:
    ::DWORD saved_;
};

// The privileges of the process token with their attributes; empty when the
// token cannot be read.
std::vector<BYTE> ProcessPrivileges() {
    ::HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::vector<BYTE> buffer;
    ::DWORD needed = 0;
    ::GetTokenInformation(token, ::TokenPrivileges, nullptr, 0, &needed);
    // The list may grow between the two calls; a second failure gives up.
    for (int attempt = 0; attempt < 2 && needed > 0; ++attempt) {
        buffer.assign(needed, 0);
        if (::GetTokenInformation(token, ::TokenPrivileges, buffer.data(), needed, &needed)) break;
        buffer.clear();
    }
    ::CloseHandle(token);
    return buffer;
}

}  // namespace

HANDLE GetCurrentProcess() { return win32::Ours(::GetCurrentProcess()); }

bool OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) {
    if (token == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ::HANDLE opened = nullptr;
    if (!::OpenProcessToken(win32::Native(process), access, &opened)) return false;
    *token = win32::Ours(opened);
    return true;
}

bool AdjustTokenPrivileges(HANDLE token, bool disableAll, const TOKEN_PRIVILEGES* newState, DWORD bufferLength,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
    if (!disableAll && newState == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // The system wants the length whenever it reports the former state.
    ::DWORD length = 0;
    const bool done =
        ::AdjustTokenPrivileges(win32::Native(token), disableAll ? TRUE : FALSE, Native(newState), bufferLength,
                                Native(previousState), previousState != nullptr ? &length : nullptr) != FALSE;
    if (returnLength != nullptr && previousState != nullptr) *returnLength = length;
    return done;
}

bool GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, void* information, DWORD length,
                         DWORD* returnLength) {
    // Only the privileges are known to the layer's callers.
    if (infoClass != TokenPrivileges || returnLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ::DWORD needed = 0;
    const bool done =
        ::GetTokenInformation(win32::Native(token), ::TokenPrivileges, information, length, &needed) != FALSE;
    *returnLength = needed;
    return done;
}

bool CheckTokenMembership(HANDLE token, const void* sid, bool* isMember) {
    if (isMember == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (!IsValidSid(sid)) return Fail(ERROR_INVALID_SID);
    ::BOOL member = FALSE;
    if (!::CheckTokenMembership(win32::Native(token), const_cast<void*>(sid), &member)) return false;
    *isMember = member != FALSE;
    return true;
}

bool IsPrivilegeEnabled(const wchar_t* name) {
    const KeepLastError keep;
    ::LUID luid{};
    if (name == nullptr || !::LookupPrivilegeValueW(nullptr, name, &luid)) return false;
    const std::vector<BYTE> buffer = ProcessPrivileges();
    if (buffer.empty()) return false;
    ::DWORD count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    // The entries follow the count, as many as it says; the declared array
    // has room for one only.
    constexpr std::size_t kFirst = offsetof(::TOKEN_PRIVILEGES, Privileges);
    for (std::size_t i = 0; i < count && kFirst + (i + 1) * sizeof(::LUID_AND_ATTRIBUTES) <= buffer.size(); ++i) {
        ::LUID_AND_ATTRIBUTES entry{};
        std::memcpy(&entry, buffer.data() + kFirst + i * sizeof entry, sizeof entry);
        if (entry.Luid.LowPart == luid.LowPart && entry.Luid.HighPart == luid.HighPart) {
            return (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    return false;
}

}  // namespace platform
