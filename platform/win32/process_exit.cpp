// Child processes' exit codes and termination; the end of this process.

#include <cstdio>

#include "platform/process.h"
#include "platform/win32/console_original.h"
#include "platform/win32/windows_api.h"

namespace platform {

bool GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    ::DWORD code = 0;
    if (::GetExitCodeProcess(win32::Native(process), &code) == FALSE) return false;
    if (exitCode == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *exitCode = code;
    return true;
}

bool TerminateProcess(HANDLE process, UINT exitCode) {
    return ::TerminateProcess(win32::Native(process), exitCode) != FALSE;
}

DWORD GetCurrentProcessId() { return ::GetCurrentProcessId(); }

void ExitProcess(UINT exitCode) {
    // What the C streams still hold goes out first, and the console gets
    // back the modes the program found, as on the way out through exit().
    std::fflush(nullptr);
    win32::console::RestoreOriginalModes();
    ::ExitProcess(exitCode);
}

}  // namespace platform
