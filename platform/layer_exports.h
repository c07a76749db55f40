// The layer's functions that stand for exports of the system libraries
// callers resolve by name at run time (platform/module.h): GetProcAddress on
// "kernel32.dll" or "advapi32.dll" hands these out under the system's export
// names, on every implementation, so that callers always call the layer's
// functions with the layer's types and calling convention.
#pragma once

#include <span>

#include "platform/module.h"

namespace platform {

struct LayerFunction {
    const char* name;
    FARPROC address;
};

std::span<const LayerFunction> Kernel32Functions();
std::span<const LayerFunction> Advapi32Functions();

}  // namespace platform
