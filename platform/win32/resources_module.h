// Modules of the Windows layer. A module handle is the system's own; the
// files opened for their resources (LoadLibraryExW in a data-file mode) are
// also remembered here with their paths, because the system hands out
// tagged handles for them that its module functions do not all accept.
#pragma once

#include <string>

#include "platform/resources.h"

namespace platform::win32 {

// False, with ERROR_INVALID_HANDLE, for a data-file handle that is not (or
// no longer) loaded: the system would read freed memory through it. Every
// other handle, nullptr included, is the system's to judge.
bool IsLoadedModule(HMODULE module);

// Full path of the module's file (the running executable for nullptr);
// empty, with the last error set, when there is none.
std::wstring ModuleFilePath(HMODULE module);

}  // namespace platform::win32
