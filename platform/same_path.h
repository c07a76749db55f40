// Whether two paths name the same file or folder.
#pragma once

#include <string_view>

namespace platform {

// True when a and b name the same file or folder. Paths written alike ("\"
// and "/" alike, repeated separators as one) are the same without asking the
// file system. Otherwise two paths that both exist are the same exactly when
// they lead to one object (volume and file index); when either cannot be
// examined, their full paths are compared name by name without regard to
// case.
bool IsSamePath(std::wstring_view a, std::wstring_view b);

}  // namespace platform
