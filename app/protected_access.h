// An access list that only the system and administrators get past: for
// what the elevated installer keeps in places a user can reach (backups,
// the temporary work folder), so that no other program can change it there.
#pragma once

#include <string>

#include "platform/types.h"

namespace app {

// Gives the file or folder at path a protected DACL (nothing inherited from
// its parent) granting full control to SYSTEM and Administrators only.
// aceFlags are the entries' inheritance marks: 0 for a file, OI|CI for a
// folder whose new files and folders are to get the same list. False when
// the list could not be made or written.
bool ProtectForSystemAndAdministrators(const std::wstring& path, platform::BYTE aceFlags = 0);

}  // namespace app
