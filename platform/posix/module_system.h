// The system libraries the layer provides itself, by name.
#pragma once

#include <string_view>

#include "platform/module.h"

namespace platform::posix {

// The system library a plain name means ("ADVAPI32", "comctl32.dll"), or
// nullptr when the name is no system library's. load marks the system
// libraries as loaded, as a LoadLibrary of one of them does.
HMODULE SystemModule(std::wstring_view name, bool load);

// Whether the machine setting system.missing-exports hides the function
// of the system library ("module!Function" items, comma-separated).
bool ExportHidden(std::wstring_view moduleName, std::string_view function);

}  // namespace platform::posix
