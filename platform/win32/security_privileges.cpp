// Privilege names and their locally unique identifiers, from the system.

#include "platform/error.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform {

static_assert(sizeof(LUID) == sizeof(::LUID));

bool LookupPrivilegeValueW(const wchar_t* systemName, const wchar_t* name, LUID* luid) {
    if (name == nullptr || luid == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ::LUID found{};
    if (!::LookupPrivilegeValueW(systemName, name, &found)) return false;
    luid->LowPart = found.LowPart;
    luid->HighPart = found.HighPart;
    return true;
}

}  // namespace platform
