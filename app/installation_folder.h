// The installation folder as the elevated run needs it: the registration run
// starts the product from there with the installer's rights, and the
// uninstaller follows the log kept there, so no standard user may change
// what the folder holds or move it away.
#pragma once

#include <string>

namespace app {

// Creates a folder for the installation with a protected list from the
// moment it exists: SYSTEM and Administrators full control, Users read and
// execute, passed on to what is made in it. In the user's own folders
// (their AppData, Desktop, Documents, Start menu), which are theirs, and in
// the places of shared data (ProgramData, the public Documents and
// Desktop), whose folders are granted to every user anyway and hold nothing
// that is run, the folder simply takes what its parent passes on. False
// with the creation's last error.
bool CreateInstallationFolder(const std::wstring& path);

// Whether the folder is safe to install into: no folder above it can be
// moved or have its list changed by a standard user, and the folder itself,
// when it exists, is theirs to change in no way.
bool IsSafeInstallFolder(const std::wstring& folder);

// Whether path lies in one of the user's own folders (AppData, local
// AppData, Desktop, Documents, Start menu).
bool IsInUsersOwnFolders(const std::wstring& path);

}  // namespace app
