// Creating and removing folders. A new folder takes its security from
// where it is made, or from the descriptor the caller gives.

#include "platform/file.h"
#include "platform/security.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool CreateDirectoryW(const wchar_t* path, const SECURITY_ATTRIBUTES* attributes) {
    if (win32::files::Refused(faults::Operation::FolderCreate, path)) return false;
    // Our structure holds a bool; the system's a BOOL.
    ::SECURITY_ATTRIBUTES system{sizeof(::SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (attributes != nullptr) system.lpSecurityDescriptor = attributes->lpSecurityDescriptor;
    return win32::files::Succeeded(::CreateDirectoryW(path, attributes != nullptr ? &system : nullptr) != FALSE);
}

bool RemoveDirectoryW(const wchar_t* path) {
    if (win32::files::Refused(faults::Operation::FolderRemove, path)) return false;
    return win32::files::Succeeded(::RemoveDirectoryW(path) != FALSE);
}

}  // namespace platform
