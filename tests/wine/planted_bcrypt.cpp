// A planted bcrypt.dll: the export a program of the system library's name
// imports, refusing.

#include <windows.h>

extern "C" __declspec(dllexport) LONG WINAPI BCryptGenRandom(void*, PUCHAR, ULONG, ULONG) {
    return static_cast<LONG>(0xC0000001L);  // STATUS_UNSUCCESSFUL
}
