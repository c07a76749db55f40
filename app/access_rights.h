// Access for all users of the machine to what the installation places: an
// access-allowed entry for the built-in Users group in a file's or folder's
// DACL.
#pragma once

#include <string>

#include "platform/security.h"

namespace app {

// Shared data folders: full control, inherited by the files and folders
// below them.
inline constexpr platform::DWORD kSharedFolderAccess = platform::FILE_ALL_ACCESS;
inline constexpr platform::BYTE kSharedFolderAceFlags = platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE;
// User data files: read, change and delete, no execute; not inherited.
inline constexpr platform::DWORD kUserDataFileAccess =
    platform::FILE_GENERIC_READ | platform::FILE_GENERIC_WRITE | platform::DELETE;
inline constexpr platform::BYTE kUserDataFileAceFlags = 0;

// Adds an entry allowing Users `mask` with `aceFlags` to the DACL of path,
// in place of any entry Users had there: after the explicit entries of other
// accounts, before the inherited ones. A NULL DACL, which lets everyone in,
// becomes an entry allowing Everyone full access (with aceFlags) followed by
// the Users entry, so the object stays reachable for every account. True
// when the new DACL was written; false on any failure, the object left
// unchanged.
bool GrantUsersAccess(const std::wstring& path, platform::DWORD mask, platform::BYTE aceFlags);

}  // namespace app
