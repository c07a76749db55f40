// An access list that only the system and administrators get past: for
// what the elevated installer keeps in places a user can reach (backups,
// the temporary work folder), so that no other program can change it there.
#pragma once

#include <string>

#include "platform/types.h"

namespace app {

// Who else may read (and run) what the list protects: no one, for the
// installer's own working files; Users, for an installation's folders.
enum class Readers { None, Users };

// Gives the file or folder at path a protected DACL (nothing inherited from
// its parent) granting full control to SYSTEM and Administrators only.
// aceFlags are the entries' inheritance marks: 0 for a file, OI|CI for a
// folder whose new files and folders are to get the same list. False when
// the list could not be made or written.
bool ProtectForSystemAndAdministrators(const std::wstring& path, platform::BYTE aceFlags = 0,
                                       Readers readers = Readers::None);

// Makes Administrators the owner of the file or folder and gives it the
// protected list with Users as readers (passed on below for a folder).
bool TakeOverForInstallation(const std::wstring& path, bool folder);

// Creates a folder that has that list, passed on to everything made in it,
// from the moment it exists (nothing is inherited from its parent). False
// with the last error of the creation (ERROR_ALREADY_EXISTS for a name
// taken), or when the list cannot be made.
bool CreateProtectedFolder(const std::wstring& path, Readers readers = Readers::None);

}  // namespace app
