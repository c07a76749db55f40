// Starting programs. The child inherits the environment and the console,
// not the caller's handles.

#include <string>
#include <vector>

#include "platform/faults.h"
#include "platform/process.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

// The program fault rules see: the application name, else the command
// line's first element.
std::wstring ProgramOf(const wchar_t* applicationName, const std::wstring& line) {
    if (applicationName != nullptr) return applicationName;
    // An empty line names no program (the parser would name the caller).
    if (line.empty()) return {};
    const auto split = SplitCommandLine(line);
    return split.empty() ? std::wstring() : split.front();
}

}  // namespace

bool CreateProcessW(const wchar_t* applicationName, const wchar_t* commandLine, DWORD creationFlags,
                    const wchar_t* currentDirectory, const STARTUPINFOW* /*startupInfo*/,
                    PROCESS_INFORMATION* processInformation) {
    if (processInformation == nullptr || (applicationName == nullptr && commandLine == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const std::wstring line = commandLine != nullptr ? commandLine : applicationName;
    if (faults::ShouldFail(faults::Operation::ProcessStart, ProgramOf(applicationName, line))) return false;

    // The system may write into the command line it is given.
    std::vector<wchar_t> writable;
    if (commandLine != nullptr) writable.assign(line.c_str(), line.c_str() + line.size() + 1);
    ::STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::PROCESS_INFORMATION started{};
    if (::CreateProcessW(applicationName, writable.empty() ? nullptr : writable.data(), nullptr, nullptr, FALSE,
                         creationFlags, nullptr, currentDirectory, &startup, &started) == FALSE) {
        return false;
    }
    processInformation->hProcess = win32::Ours(started.hProcess);
    processInformation->hThread = win32::Ours(started.hThread);
    processInformation->dwProcessId = started.dwProcessId;
    processInformation->dwThreadId = started.dwThreadId;
    ::SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
