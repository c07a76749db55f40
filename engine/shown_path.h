// A path as the install page shows it: in double quotes when it holds a
// space, as the shell's path quoting does in its 260-character buffer.
#pragma once

#include <string>

namespace engine {

// Unchanged when the quotes would not fit the buffer.
std::wstring ShownPath(const std::wstring& path);

}  // namespace engine
