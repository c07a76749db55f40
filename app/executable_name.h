// The running executable's file name without folder and extension, the name
// the process goes by until something better is known.
#pragma once

#include <string>

namespace app {

// The running executable's full Windows path; empty when the system cannot
// name it.
std::wstring ExecutablePath();

std::wstring ExecutableBaseName();

}  // namespace app
