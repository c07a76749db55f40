// Creating and removing folders. A new folder takes its security from
// where it is made, or from the descriptor the caller gives. The path is
// walked first (path_walk.h): neither goes through a link.

#include "platform/file.h"
#include "platform/security.h"
#include "platform/win32/file_internal.h"
#include "platform/win32/path_walk.h"

namespace platform {

bool CreateDirectoryW(const wchar_t* path, const SECURITY_ATTRIBUTES* attributes) {
    if (win32::files::Refused(faults::Operation::FolderCreate, path)) return false;
    auto walk = win32::WalkedPath::ToEntry(path);
    if (!walk) return false;
    walk->releaseEntry();
    // Our structure holds a bool; the system's a BOOL.
    ::SECURITY_ATTRIBUTES system{sizeof(::SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (attributes != nullptr) system.lpSecurityDescriptor = attributes->lpSecurityDescriptor;
    const wchar_t* full = walk->fullPath().c_str();
    if (!::CreateDirectoryW(full, attributes != nullptr ? &system : nullptr)) return false;
    return walk->ConfirmMade(full, true) && win32::files::Succeeded(true);
}

bool RemoveDirectoryW(const wchar_t* path) {
    if (win32::files::Refused(faults::Operation::FolderRemove, path)) return false;
    return win32::files::DeleteEntry(path, true);
}

}  // namespace platform
