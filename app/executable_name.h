// The running executable's file name without folder and extension, the name
// the process goes by until something better is known.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The running executable's full Windows path; empty when the system cannot
// name it.
std::wstring ExecutablePath();

// The running executable's file name without its folder and without ".exe";
// a name without ".exe" is kept whole.
std::wstring ExecutableBaseName();

// A program's file name without ".exe" (in any letter case); any other name
// is kept whole, dots and all.
std::wstring ProgramBaseName(std::wstring_view fileName);

}  // namespace app
