// Pieces shared by the file functions of the Windows layer: the paths the
// fault rules see, the path each open file handle was opened by, and
// deleting through the path walk.
#pragma once

#include <optional>
#include <string>

#include "platform/faults.h"
#include "platform/handle.h"
#include "platform/types.h"

namespace platform::win32::files {

// The full path fault rules are matched against, as the POSIX layer forms
// it: GetFullPath of the text given, empty for an empty text.
std::wstring FaultPath(const wchar_t* path);

// Consults the fault rule for an operation on a path. True when the call
// must fail now: the last error is set, ERROR_INVALID_PARAMETER for a null
// path (which is refused before any rule is consulted).
bool Refused(faults::Operation operation, const wchar_t* path);

// The full path a handle was opened by through CreateFileW, so that reads
// and writes are matched against the rules by the file's path. Entries are
// replaced when the system hands the same handle value out again.
void RememberOpenPath(HANDLE file, std::wstring fullPath);
void ForgetOpenPath(HANDLE file);
std::optional<std::wstring> OpenPathOf(HANDLE file);

// Deletes a file (folder false) or an empty folder (folder true) through
// the handle the path walk opens it by (DeleteFileW, RemoveDirectoryW).
bool DeleteEntry(const wchar_t* path, bool folder);

// Sets the last error and returns false: the common failure path.
bool Fail(DWORD error);
// The file calls set ERROR_SUCCESS when they succeed (platform/file.h),
// which the system's calls do not all do.
bool Succeeded(bool ok);

}  // namespace platform::win32::files
