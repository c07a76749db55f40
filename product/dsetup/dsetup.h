// DSetup.dll, the stand-in graphics runtime setup the package carries. It
// exports the three functions the installer calls, with C linkage and the
// system's calling convention, under their plain names, and
// keeps its state in the machine's registry, where the system keeps the
// installed runtime's version:
//
//   HKLM\Software\Microsoft\DirectX
//     "Version"       REG_SZ     the installed runtime, "a.bb.cc.dddd" such
//                                as "4.09.00.0904": version (a << 16) | bb,
//                                revision (cc << 16) | dddd. Without it (or
//                                malformed) the version call fails.
//     "Setup result"  REG_DWORD  when present, what the setup call returns
//                                (1: restart needed; a negative number: a
//                                failure), so tests can choose the outcome.
//     "Setup runs"    REG_DWORD  counted up by every setup call that runs.
//     "Setup flags"   REG_DWORD  the flags of the last setup call.
#pragma once

#include <cstdint>

#include "platform/exports.h"

extern "C" {

// The setup's messages to its caller: a reason (18: progress), a message
// type, a message text and a name (ANSI), an information block. The answer
// of the caller is ignored.
using DSetupCallback = std::uint32_t(PLATFORM_STDCALL*)(std::uint32_t reason, std::uint32_t messageType, char* message, char* name,
                                         void* info);

// The installed runtime's version and revision; 0 when the machine has none.
PLATFORM_EXPORT int PLATFORM_STDCALL DirectXSetupGetVersion(std::uint32_t* version, std::uint32_t* revision);

// The callback that receives the setup's messages (nullptr: none).
PLATFORM_EXPORT int PLATFORM_STDCALL DirectXSetupSetCallback(DSetupCallback callback);

// Installs the runtime from rootFolder, which must hold the cabinet
// "DirectX.cab" (otherwise -2). Reports a start message (reason 1) and four
// progress messages (reason 18) through the callback, counts the run, and
// returns 0, or the "Setup result" value when there is one.
PLATFORM_EXPORT int PLATFORM_STDCALL DirectXSetupW(void* ownerWindow, wchar_t* rootFolder, std::uint32_t flags);

}  // extern "C"
