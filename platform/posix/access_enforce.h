// The access checks of a process that runs as a standard user (see
// access_token.h): each file, folder and registry call asks here before it
// acts, and is refused with ERROR_ACCESS_DENIED where Windows would refuse
// it. The elevated administrator passes every check, as the installer's
// calls always did; the system checks its own calls for it on Windows.
#pragma once

#include <string_view>

#include "platform/posix/file_internal.h"
#include "platform/types.h"

namespace platform::posix::files {

// The rights asked for (CreateFileW's access, generic rights allowed) on the
// existing entry.
bool MayOpen(const Target& target, DWORD access);
// Creating a file or a folder at the target: the right to add one to the
// folder that holds it.
bool MayCreateIn(const Target& target, bool directory);
// Deleting or renaming the entry: DELETE on it or FILE_DELETE_CHILD on its folder.
bool MayDelete(const Target& target);
// Starting a program or loading a library: execute on the file.
bool MayExecute(const std::filesystem::path& host);

}  // namespace platform::posix::files

namespace platform::posix::registry {

// Creating, changing or deleting keys and values below the key named
// (HKEY_LOCAL_MACHINE\...): HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT (its
// view) are the administrators', HKEY_CURRENT_USER the user's. The result
// is the registry's error code (ERROR_SUCCESS or ERROR_ACCESS_DENIED).
LONG MayChangeKey(std::wstring_view keyName);

}  // namespace platform::posix::registry
