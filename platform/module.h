// Loading modules and finding their functions by name: host libraries
// through the host's dynamic loader, and the system's own libraries
// (advapi32.dll, comctl32.dll, kernel32.dll, ...) which the layer provides
// itself with the functions it implements.
#pragma once

#include "platform/resources.h"
#include "platform/types.h"

namespace platform {

using FARPROC = void (*)();

// Loads a module: a system library by its plain name ("advapi32.dll",
// any case, with or without ".dll"), or a library file by its Windows path
// (dlopen of its host path). nullptr with ERROR_MOD_NOT_FOUND (126).
HMODULE LoadLibraryW(const wchar_t* name);
// A module that is already loaded (system libraries count as loaded once
// any of them has been asked for); nullptr name: the running executable.
HMODULE GetModuleHandleW(const wchar_t* name);
// The address of an exported function; nullptr with ERROR_PROC_NOT_FOUND
// (127). For system libraries, the machine setting `system.missing-exports`
// can hide functions, so that callers' fall-backs can be tested.
FARPROC GetProcAddress(HMODULE module, const char* name);

// Processor features (IsProcessorFeaturePresent).
inline constexpr DWORD PF_XMMI64_INSTRUCTIONS_AVAILABLE = 10;
bool IsProcessorFeaturePresent(DWORD feature);

// The process's error mode (SetErrorMode): returns the previous mode.
inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
UINT SetErrorMode(UINT mode);
UINT GetErrorMode();

}  // namespace platform
