// Windows attributes, straight from the system.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

DWORD GetFileAttributesW(const wchar_t* path) {
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const ::DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetLastError(ERROR_SUCCESS);
    return attributes;
}

bool SetFileAttributesW(const wchar_t* path, DWORD attributes) {
    if (win32::files::Refused(faults::Operation::SetAttributes, path)) return false;
    return win32::files::Succeeded(::SetFileAttributesW(path, attributes) != FALSE);
}

}  // namespace platform
