#include "platform/sync.h"
#include "platform/win32/console_wait.h"
#include "platform/win32/windows_api.h"

namespace platform {

// A console input handle is waited on for characters (console_wait.h);
// every other object as the system waits for it.
DWORD WaitForSingleObject(HANDLE object, DWORD timeout) {
    if (const auto console = win32::console::WaitForCharacters(object, timeout)) return *console;
    return ::WaitForSingleObject(win32::Native(object), timeout);
}

}  // namespace platform
