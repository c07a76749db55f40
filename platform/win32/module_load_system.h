// The system libraries whose exports the layer stands in for. Callers
// resolve functions of advapi32, comctl32 and kernel32 by name and call them
// as the layer's functions (platform/module.h), whose calling convention and
// types are not the system's; so GetProcAddress hands out the layer's own
// function wherever the system library really has the export.
#pragma once

#include <span>

#include "platform/module.h"

namespace platform::win32::modules {

struct LayerExport {
    const char* name;
    FARPROC address;
    // For a layer function that forwards to the system's export: told that
    // export before address is handed out. nullptr when none is needed.
    void (*bind)(FARPROC system) = nullptr;
};

// Each library's table, defined next to the functions it names.
std::span<const LayerExport> Advapi32Exports();
std::span<const LayerExport> Comctl32Exports();
std::span<const LayerExport> Kernel32Exports();

// The layer's function for name when module is one of those libraries and
// the function is one of the layer's; nullptr otherwise. system is the
// system library's own export of that name.
FARPROC LayerExportOf(HMODULE module, const char* name, FARPROC system);

}  // namespace platform::win32::modules
