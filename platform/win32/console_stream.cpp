// The standard handles: the system's own, owned by the process.

#include "platform/console.h"
#include "platform/win32/windows_api.h"

namespace platform {

HANDLE GetStdHandle(DWORD which) {
    if (which != STD_INPUT_HANDLE && which != STD_OUTPUT_HANDLE && which != STD_ERROR_HANDLE) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return win32::Ours(INVALID_HANDLE_VALUE);
    }
    return win32::Ours(::GetStdHandle(which));
}

}  // namespace platform
