// Opening and creating files. The system sets the last error itself on
// success: ERROR_ALREADY_EXISTS when OPEN_ALWAYS or CREATE_ALWAYS found the
// file, ERROR_SUCCESS otherwise. An open that may change anything walks the
// path first (path_walk.h) and opens the last name without following it.

#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/path_walk.h"

namespace platform {

namespace {

constexpr ::DWORD kChangingRights = GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | DELETE | WRITE_DAC | WRITE_OWNER |
                                    FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                    FILE_DELETE_CHILD;

// Whether the open may change something: rights to change, a disposition
// that creates or cuts, or deletion at the close.
bool MayChange(::DWORD access, ::DWORD disposition, ::DWORD flags) {
    return (access & kChangingRights) != 0 || disposition != OPEN_EXISTING || (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
}

// The last name is opened itself, never followed; only a reparse point
// that stands for no other place (a cloud placeholder, a deduplicated file)
// is opened the usual way, so that the system gives its contents.
bool OpenNameItself(const win32::WalkedPath& walk) {
    return !walk.entryExists() || (walk.entryAttributes() & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Whether a successful open made the file, by its disposition and the last
// error it left.
bool MadeTheFile(::DWORD disposition, ::DWORD error) {
    if (disposition == CREATE_NEW) return true;
    return (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && error != ERROR_ALREADY_EXISTS;
}

::HANDLE OpenChecked(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    if (!MayChange(access, disposition, flags)) {
        return ::CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
    }
    auto walk = win32::WalkedPath::ToEntry(path);
    if (!walk) return INVALID_HANDLE_VALUE;
    if (OpenNameItself(*walk)) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    walk->releaseEntry();
    const ::HANDLE file =
        ::CreateFileW(walk->fullPath().c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    const ::DWORD error = ::GetLastError();
    if (!walk->Reaches(file)) {
        // Made or opened through a folder turned into a link since the walk.
        ::CloseHandle(file);
        walk->ConfirmMade(walk->fullPath().c_str(), MadeTheFile(disposition, error));
        ::SetLastError(ERROR_CANT_ACCESS_FILE);
        return INVALID_HANDLE_VALUE;
    }
    ::SetLastError(error);
    return file;
}

}  // namespace

HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flagsAndAttributes) {
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return win32::Ours(INVALID_HANDLE_VALUE);
    }
    std::wstring full = win32::files::FaultPath(path);
    if (faults::ShouldFail(faults::Operation::FileCreate, full)) return win32::Ours(INVALID_HANDLE_VALUE);
    const ::HANDLE file = OpenChecked(path, access, share, disposition, flagsAndAttributes);
    if (file == INVALID_HANDLE_VALUE) return win32::Ours(file);
    // Remembering may not disturb the last error the system left.
    const ::DWORD error = ::GetLastError();
    win32::files::RememberOpenPath(win32::Ours(file), std::move(full));
    ::SetLastError(error);
    return win32::Ours(file);
}

}  // namespace platform
