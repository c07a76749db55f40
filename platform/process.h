// Processes: started from a Windows command line, waited for, their exit
// codes as 32-bit values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace platform {

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

struct STARTUPINFOW {
    DWORD cb = sizeof(STARTUPINFOW);
};

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;  // a handle of its own; close both
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// Starts a program. applicationName may be null: the program is then the
// first element of commandLine, split by the Windows rules. The program and
// currentDirectory (null: the caller's) are Windows paths mapped to host
// paths; the child inherits the environment (and so the machine) and sees
// commandLine through GetCommandLineW exactly as given. Fault injection:
// process-start. Errors: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_DIRECTORY (bad current folder), ERROR_BAD_EXE_FORMAT.
bool CreateProcessW(const wchar_t* applicationName, const wchar_t* commandLine, DWORD creationFlags,
                    const wchar_t* currentDirectory, const STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);

// STILL_ACTIVE while it runs; then its exit code, sign-extended from the
// host's exit status byte (exit(-10) gives 0xFFFFFFF6).
bool GetExitCodeProcess(HANDLE process, DWORD* exitCode);
bool TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetCurrentProcessId();

// The command line this process was started with: the exact text given to
// CreateProcessW, or, for a process started by the host, its arguments
// quoted by the Windows rules.
const wchar_t* GetCommandLineW();

// Splits a command line by the rules of the system's argument parser
// (CommandLineToArgvW): quotes, backslashes before quotes; a doubled quote
// inside quotes, which that parser's documentation leaves open, follows the
// C runtime's rule (one quote, still inside).
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// One argument quoted (only where it needs it) so that SplitCommandLine
// gives it back unchanged when it is not the program's own element.
std::wstring QuoteArgument(std::wstring_view argument);

// Ends the process with a 32-bit exit code (ExitProcess).
[[noreturn]] void ExitProcess(UINT exitCode);

}  // namespace platform
