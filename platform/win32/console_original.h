// The console modes a program found, put back when it ends: on the way out
// through exit() or ExitProcess, and when a control event no routine
// handles ends it.
#pragma once

#include "platform/handle.h"
#include "platform/types.h"

namespace platform::win32::console {

// Remembers the handle's mode as it is before the first change this process
// makes to it.
void RememberOriginalMode(HANDLE console, DWORD mode);
// Puts back every remembered mode.
void RestoreOriginalModes();

}  // namespace platform::win32::console
