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

// The file and the folder holding it pass the rule; false also when either
// cannot be read. The folder is checked first: it keeps the file's name
// from being swapped between this check and the read.
bool IsTrustedFile(const std::wstring& path);

// The one file or folder passes the rule.
bool IsAdministratorsOnly(const std::wstring& path, bool folder);

}  // namespace app
