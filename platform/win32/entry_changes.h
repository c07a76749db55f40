// Deleting and renaming an entry through the handle the path walk opened it
// by (path_walk.h), never by its name again: what is deleted or moved is the
// entry that was checked, wherever its name leads by then.
//
// Include it last: it brings in the system's headers.
#pragma once

#include <string>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

// Marks an entry opened with DELETE for deletion. Where the system allows,
// its name goes at once, as DeleteFileW has it on a current Windows; else
// when its last handle closes. False with the system's error (a read-only
// file: ERROR_ACCESS_DENIED; a folder with entries: ERROR_DIR_NOT_EMPTY).
bool MarkForDeletion(::HANDLE entry);

// Gives an entry opened with DELETE the name `name` in the folder opened as
// `folder`, replacing an entry of that name only when asked. False with the
// system's error: ERROR_ALREADY_EXISTS, ERROR_ACCESS_DENIED,
// ERROR_NOT_SAME_DEVICE for a folder on another volume...
bool RenameInto(::HANDLE entry, ::HANDLE folder, const std::wstring& name, bool replace);

}  // namespace platform::win32
