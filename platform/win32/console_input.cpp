// Reading the console's characters.

#include "platform/console.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool ReadConsoleW(HANDLE input, wchar_t* buffer, DWORD count, DWORD* read, void* /*reserved*/) {
    if (read != nullptr) *read = 0;
    if (count == 0) {
        // Nothing to wait for; only the handle is checked (an input one).
        ::DWORD events = 0;
        return ::GetNumberOfConsoleInputEvents(win32::Native(input), &events) != FALSE;
    }
    if (buffer == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ::DWORD got = 0;
    if (::ReadConsoleW(win32::Native(input), buffer, count, &got, nullptr) == FALSE) return false;
    if (read != nullptr) *read = got;
    return true;
}

}  // namespace platform
