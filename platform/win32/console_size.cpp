// The console's size and the rest of its screen buffer facts.

#include "platform/console.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// Copies the system's coordinate pair into the layer's own COORD member by member, with X and Y
// unchanged.
COORD Coordinates(const ::COORD& system) {
    COORD coordinates;
    coordinates.X = system.X;
    coordinates.Y = system.Y;
    return coordinates;
}

}  // namespace

bool GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO* info) {
    ::CONSOLE_SCREEN_BUFFER_INFO system{};
    // The handle is checked before the output pointer, so a bad handle reports the system's error
    // even when info is null.
    if (::GetConsoleScreenBufferInfo(win32::Native(output), &system) == FALSE) return false;
    if (info == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *info = CONSOLE_SCREEN_BUFFER_INFO{};
    // The structure was reset first, so any member not copied below reads zero.
    info->dwSize = Coordinates(system.dwSize);
    info->dwCursorPosition = Coordinates(system.dwCursorPosition);
    info->wAttributes = system.wAttributes;
    info->srWindow.Left = system.srWindow.Left;
    info->srWindow.Top = system.srWindow.Top;
    info->srWindow.Right = system.srWindow.Right;
    info->srWindow.Bottom = system.srWindow.Bottom;
    info->dwMaximumWindowSize = Coordinates(system.dwMaximumWindowSize);
    return true;
}

}  // namespace platform
