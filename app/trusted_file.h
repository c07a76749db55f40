// Whether the elevated run may read a file as instructions (an earlier
// installation's uninstall log, say): only when no standard user can have
// written it, nor its folder. The run has no token of the user to ask the
// system with, so the rule is read off owner and list: the owner is SYSTEM,
// Administrators or TrustedInstaller, and no entry lets any other account
// change the file or folder (write, append, delete, change its list or
// owner; for a folder also add files or folders and delete what it holds).
#pragma once

#include <string>

namespace app {

// The file and the folder holding it pass the rule, and no folder above
// them can be renamed, deleted or have its list changed by anyone else, so
// that nothing on the way can be swapped between this check and the read;
// false also when any of them cannot be read.
bool IsTrustedFile(const std::wstring& path);
// IsTrustedFile, or any existing file where the system keeps no owners
// (platform/file_owners.h): the rule for what must work there too, the
// earlier installation's log and the uninstaller's. A script from the
// environment is no such thing: it is refused there (it can come on
// standard input).
bool IsTrustedInstallationFile(const std::wstring& path);
// The folder passes the rule and no folder above it can be changed so: a
// file the elevated run makes new there is out of other users' reach.
bool IsTrustedFolder(const std::wstring& path);

// No existing folder above path (the drive's root aside) can be renamed,
// deleted, or have its list or owner changed by anyone but the trustees.
bool HasFixedAncestors(const std::wstring& path);

// The owner of the file or folder is SYSTEM, Administrators or
// TrustedInstaller; false also when it cannot be read.
bool IsOwnedByTrustee(const std::wstring& path);

// The one file or folder passes the rule.
bool IsAdministratorsOnly(const std::wstring& path, bool folder);

}  // namespace app
