// The uninstaller's steps on the disk and in the registry, each answering
// how it ended.
#pragma once

#include <string>

#include "platform/registry.h"
#include "product/uninstall/report.h"

namespace uninstall {

// A missing file or folder is already gone; any other error is a failure.
StepResult FromError(platform::DWORD error);

// Deletes a file or shortcut, read-only or not.
StepResult DeleteFile(const std::wstring& path);
// Removes a folder that is empty; one that still holds something is kept.
StepResult RemoveFolder(const std::wstring& path);
// Whether a deletion failed only because the file is in use, as a running
// program's own file is on Windows.
bool InUse(StepResult result);
// Has the system delete a file, or a folder then empty, when it next starts.
StepResult DeleteAtRestart(const std::wstring& path);

// The value where the next installer looks for this installation, and the
// maker's key when nothing else is left in it.
void RemoveProgramLocation(Report& report);

}  // namespace uninstall
