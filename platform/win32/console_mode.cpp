// Console modes. The first change to a handle's mode remembers the mode the
// program found, so that it comes back when the program ends.

#include "platform/console.h"
#include "platform/win32/console_original.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool GetConsoleMode(HANDLE console, DWORD* mode) {
    ::DWORD current = 0;
    if (::GetConsoleMode(win32::Native(console), &current) == FALSE) return false;
    if (mode == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *mode = current;
    return true;
}

bool SetConsoleMode(HANDLE console, DWORD mode) {
    ::DWORD current = 0;
    if (::GetConsoleMode(win32::Native(console), &current) == FALSE) return false;
    win32::console::RememberOriginalMode(console, current);
    return ::SetConsoleMode(win32::Native(console), mode) != FALSE;
}

}  // namespace platform
