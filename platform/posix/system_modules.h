// The system libraries the layer provides itself ("advapi32.dll",
// "comctl32.dll", ...): their exported functions by name.
#pragma once

#include <span>
#include <string_view>

#include "platform/module.h"

namespace platform::posix {

struct SystemExport {
    const char* name;
    FARPROC address;
};

// Each system library's exports, defined next to the functions they name.
std::span<const SystemExport> Advapi32Exports();
std::span<const SystemExport> Comctl32Exports();
std::span<const SystemExport> Kernel32Exports();

}  // namespace platform::posix
