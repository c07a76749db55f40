// Opening and creating files. The system sets the last error itself on
// success: ERROR_ALREADY_EXISTS when OPEN_ALWAYS or CREATE_ALWAYS found the
// file, ERROR_SUCCESS otherwise.

#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flagsAndAttributes) {
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return win32::Ours(INVALID_HANDLE_VALUE);
    }
    std::wstring full = win32::files::FaultPath(path);
    if (faults::ShouldFail(faults::Operation::FileCreate, full)) return win32::Ours(INVALID_HANDLE_VALUE);
    const ::HANDLE file = ::CreateFileW(path, access, share, nullptr, disposition, flagsAndAttributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win32::Ours(file);
    // Remembering may not disturb the last error the system left.
    const ::DWORD error = ::GetLastError();
    win32::files::RememberOpenPath(win32::Ours(file), std::move(full));
    ::SetLastError(error);
    return win32::Ours(file);
}

}  // namespace platform
