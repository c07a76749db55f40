// Creating and removing folders. A new folder takes its security from
// where it is made, as the system gives it without attributes.

#include "platform/file.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool CreateDirectoryW(const wchar_t* path) {
    if (win32::files::Refused(faults::Operation::FolderCreate, path)) return false;
    return win32::files::Succeeded(::CreateDirectoryW(path, nullptr) != FALSE);
}

bool RemoveDirectoryW(const wchar_t* path) {
    if (win32::files::Refused(faults::Operation::FolderRemove, path)) return false;
    return win32::files::Succeeded(::RemoveDirectoryW(path) != FALSE);
}

}  // namespace platform
