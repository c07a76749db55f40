// File security: each file's and folder's descriptor as the system keeps
// it, read and written through the system's calls (which check access and
// apply auto-inheritance as they always do).

#include "platform/error.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

}  // namespace

bool GetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor,
                      DWORD length, DWORD* needed) {
    if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // The system always wants somewhere to put the size; the layer's callers
    // may not.
    ::DWORD size = 0;
    const bool done = ::GetFileSecurityW(path, requested, descriptor, length, &size) != FALSE;
    if (needed != nullptr && (done || ::GetLastError() == ERROR_INSUFFICIENT_BUFFER)) *needed = size;
    return done;
}

bool SetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor) {
    if (path == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (descriptor == nullptr) return Fail(ERROR_INVALID_SECURITY_DESCR);
    return ::SetFileSecurityW(path, information, descriptor) != FALSE;
}

}  // namespace platform
