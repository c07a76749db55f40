// The system libraries the layer provides itself ("advapi32.dll",
// "comctl32.dll", ...): their exported functions by name.
#pragma once

#include <span>
#include <string_view>

#include "platform/layer_exports.h"
#include "platform/module.h"

namespace platform::posix {

using SystemExport = LayerFunction;

// The common controls' exports, defined next to the functions they name;
// kernel32's and advapi32's are the layer's shared tables
// (platform/layer_exports.h).
std::span<const SystemExport> Comctl32Exports();

}  // namespace platform::posix
