// How our code meets code the system loads: the calling convention of the
// functions a library exports to programs and of the callbacks it takes
// (the system's stdcall on 32-bit Windows), and the marking that exports a
// function from a library.
#pragma once

#if defined(_WIN32) && defined(__i386__)
#define PLATFORM_STDCALL __attribute__((stdcall))
#else
#define PLATFORM_STDCALL
#endif

#if defined(_WIN32)
#define PLATFORM_EXPORT __declspec(dllexport)
#else
#define PLATFORM_EXPORT __attribute__((visibility("default")))
#endif
