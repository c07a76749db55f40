// The system libraries whose exports the layer stands in for. Callers
// resolve functions of advapi32, comctl32 and kernel32 by name and call them
// as the layer's functions (platform/module.h), whose calling convention and
// types are not the system's; so GetProcAddress hands out the layer's own
// function wherever the system library really has the export.
#pragma once

#include <span>

#include "platform/layer_exports.h"
#include "platform/module.h"

namespace platform::win32::modules {

// The common controls' table, defined next to the functions it names;
// kernel32's and advapi32's are the layer's shared tables.
std::span<const LayerFunction> Comctl32Functions();

// The layer's function for name when module is one of those libraries and
// the function is one of the layer's; nullptr otherwise.
FARPROC LayerExportOf(HMODULE module, const char* name);

}  // namespace platform::win32::modules
