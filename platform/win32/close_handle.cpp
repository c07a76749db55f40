#include "platform/handle.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool CloseHandle(HANDLE handle) {
    // The system may hand the value out again for another object.
    win32::files::ForgetOpenPath(handle);
    return ::CloseHandle(win32::Native(handle)) != FALSE;
}

}  // namespace platform
