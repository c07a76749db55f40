// The paths fault rules see, and the common ends of the file functions.

#include "platform/path.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform::win32::files {

std::wstring FaultPath(const wchar_t* path) {
    const std::wstring_view given(path);
    return given.empty() ? std::wstring() : GetFullPath(given);
}

bool Refused(faults::Operation operation, const wchar_t* path) {
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return true;
    }
    return faults::ShouldFail(operation, FaultPath(path));
}

bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

bool Succeeded(bool ok) {
    if (ok) ::SetLastError(ERROR_SUCCESS);
    return ok;
}

}  // namespace platform::win32::files
