// The Windows API as the layer's Windows implementation sees it.
//
// Include it LAST, after every header of the layer: the system's headers
// define macros named like the layer's own constants (KEY_READ, MAX_PATH,
// ERROR_SUCCESS, HKEY_LOCAL_MACHINE...), which would break the layer's
// declarations if they came first. After it, refer to those constants by
// the system's names, which carry the same values; the layer's functions
// and types are reached as platform::..., the system's as ::....
#pragma once

#include <cstdint>

#include "platform/handle.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Macros named like functions of the layer: the layer's definitions must
// keep their own names.
#undef GetCurrentDirectory

namespace platform::win32 {

// A kernel object handle of the layer is the system's handle, bit for bit.
inline ::HANDLE Native(platform::KernelObject* handle) { return reinterpret_cast<::HANDLE>(handle); }
inline platform::KernelObject* Ours(::HANDLE handle) { return reinterpret_cast<platform::KernelObject*>(handle); }

}  // namespace platform::win32
