/*
 * Passes the system's drive bitmask through, clearing the last error whenever it is nonzero.
 */
#include "platform/file.h"
#include "platform/win32/windows_api.h"

namespace platform {

DWORD GetLogicalDrives() {
    const ::DWORD drives = ::GetLogicalDrives();
    if (drives != 0) ::SetLastError(ERROR_SUCCESS);
    return drives;
}

}  // namespace platform
