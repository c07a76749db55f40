// Deleting and moving (renaming) files and folders. Fault rules of moves are
// matched against the source path.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool DeleteFileW(const wchar_t* path) {
    if (win32::files::Refused(faults::Operation::FileDelete, path)) return false;
    return win32::files::Succeeded(::DeleteFileW(path) != FALSE);
}

bool MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (win32::files::Refused(faults::Operation::FileMove, from)) return false;
    // A null target means "delete at the next restart", and nothing else.
    if (to == nullptr && (flags & MOVEFILE_DELAY_UNTIL_REBOOT) == 0) {
        return win32::files::Fail(ERROR_INVALID_PARAMETER);
    }
    return win32::files::Succeeded(::MoveFileExW(from, to, flags) != FALSE);
}

// Through MoveFileExW, so that a move meets its fault rule once.
bool MoveFileW(const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

}  // namespace platform
