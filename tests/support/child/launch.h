// Starting the test child program (tests/support/child/main.cpp) through
// the layer's CreateProcessW, and waiting for the files it writes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/module.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tests/support/machine_paths.h"

namespace testing_support {

// The child program's Windows path (through Z:, outside the machine's drives).
inline std::wstring ChildProgram() { return WindowsPathOf(CARPENTIX_TEST_CHILD); }

// Starts the child with a command line of the program and the arguments,
// each quoted as needed; the process handle, or an empty one.
inline platform::UniqueHandle StartChild(const std::vector<std::wstring>& arguments,
                                         const wchar_t* folder = nullptr) {
    std::wstring line = L"\"" + ChildProgram() + L"\"";
    for (const auto& argument : arguments) line += L" \"" + argument + L"\"";
    platform::STARTUPINFOW startup;
    platform::PROCESS_INFORMATION info;
    if (!platform::CreateProcessW(nullptr, line.c_str(), 0, folder, &startup, &info)) return {};
    platform::CloseHandle(info.hThread);
    return platform::UniqueHandle(info.hProcess);
}

// Waits up to 10 s for a file the child writes; false when the child ended
// first or the time ran out.
inline bool WaitForFile(const std::filesystem::path& host, platform::HANDLE child) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(host)) return true;
        if (platform::WaitForSingleObject(child, 5) == platform::WAIT_OBJECT_0) {
            return std::filesystem::exists(host);
        }
    }
    return false;
}

// Waits up to 10 s for the child to end; its exit code, or STILL_ACTIVE.
inline platform::DWORD ExitCodeAfterEnd(platform::HANDLE child) {
    platform::DWORD code = platform::STILL_ACTIVE;
    if (platform::WaitForSingleObject(child, 10000) == platform::WAIT_OBJECT_0) {
        platform::GetExitCodeProcess(child, &code);
    }
    return code;
}

}  // namespace testing_support
