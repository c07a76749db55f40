// The running executable's file name without folder and extension, the name
// the process goes by until something better is known.
#pragma once

#include <string>

namespace app {

std::wstring ExecutableBaseName();

}  // namespace app
