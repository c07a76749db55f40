// The second process on Windows, which has no fork: the test program starts
// again with a filter for the running test, which runs up to the same
// SecondProcess (the n-th of the test) and there runs the body alone. The
// two talk through a pair of anonymous pipes, whose child ends it inherits;
// the variable kRole tells it the test, which SecondProcess and the handles.
#include "tests/support/second_process.h"

#include <cstdio>
#include <optional>
#include <cstdlib>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/windows_api.h"

namespace testing_support {

namespace {

constexpr const wchar_t* kRole = L"CARPENTIX_SECOND_PROCESS";

HANDLE Handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t Value(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The running test's full name, as --gtest_filter takes it.
std::string CurrentTest() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test == nullptr ? std::string() : std::string(test->test_suite_name()) + "." + test->name();
}

// Which SecondProcess of the running test this is, counting from 0.
int NextIndex(const std::string& test) {
    static std::string counted;
    static int next = 0;
    if (test != counted) {
        counted = test;
        next = 0;
    }
    return next++;
}

// What the variable tells a started test program: the test, which of its
// second processes it is, and the channel's handles.
struct Role {
    std::string test;
    int index = -1;
    std::intptr_t up = -1;
    std::intptr_t down = -1;
};

std::optional<Role> RoleOfThisProcess() {
    wchar_t buffer[2048];
    const DWORD length = ::GetEnvironmentVariableW(kRole, buffer, 2048);
    if (length == 0 || length >= 2048) return std::nullopt;
    std::istringstream in(std::string(buffer, buffer + length));
    Role role;
    long long up = -1;
    long long down = -1;
    if (!(in >> role.index >> up >> down) || !(in >> std::ws) || !std::getline(in, role.test)) return std::nullopt;
    role.up = static_cast<std::intptr_t>(up);
    role.down = static_cast<std::intptr_t>(down);
    return role;
}

std::wstring ThisProgram() {
    wchar_t path[MAX_PATH * 2];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return std::wstring(path, length);
}

}  // namespace

bool SecondProcess::ReadByte(std::intptr_t from) {
    char byte = 0;
    DWORD read = 0;
    return from != kNone && ::ReadFile(Handle(from), &byte, 1, &read, nullptr) && read == 1;
}

void SecondProcess::WriteByte(std::intptr_t to) {
    const char byte = 1;
    DWORD written = 0;
    if (to != kNone) ::WriteFile(Handle(to), &byte, 1, &written, nullptr);
}

void SecondProcess::Close(std::intptr_t& end) {
    if (end != kNone) ::CloseHandle(Handle(end));
    end = kNone;
}

int SecondProcess::WaitForExit(std::intptr_t process) {
    const HANDLE handle = Handle(process);
    DWORD code = 0;
    const bool ended = ::WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(handle, &code);
    ::CloseHandle(handle);
    return ended ? static_cast<int>(code) : -1;
}

SecondProcess::SecondProcess(const std::function<int(Channel&)>& body) {
    const std::string test = CurrentTest();
    const int index = NextIndex(test);
    if (const std::optional<Role> role = RoleOfThisProcess()) {
        // Started for a second process: the body of that one, and no other.
        if (role->test != test || role->index != index) return;
        Channel channel(role->up, role->down);
        std::fflush(nullptr);
        std::_Exit(body(channel));
    }

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE upRead = nullptr;
    HANDLE upWrite = nullptr;
    HANDLE downRead = nullptr;
    HANDLE downWrite = nullptr;
    if (!::CreatePipe(&upRead, &upWrite, &inherited, 0)) return;
    if (!::CreatePipe(&downRead, &downWrite, &inherited, 0)) {
        ::CloseHandle(upRead);
        ::CloseHandle(upWrite);
        return;
    }
    // The test's ends stay here, so that closing them ends the body's reads.
    ::SetHandleInformation(upRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(downWrite, HANDLE_FLAG_INHERIT, 0);
    fromChild_ = Value(upRead);
    toChild_ = Value(downWrite);

    const std::wstring role = std::to_wstring(index) + L" " + std::to_wstring(Value(upWrite)) + L" " +
                              std::to_wstring(Value(downRead)) + L" " + Widen(test);
    // Its own run prints only failures: the test's report stays readable.
    std::wstring commandLine = L"\"" + ThisProgram() + L"\" --gtest_brief=1 --gtest_filter=" + Widen(test);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ::SetEnvironmentVariableW(kRole, role.c_str());
    const BOOL created = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &started);
    ::SetEnvironmentVariableW(kRole, nullptr);
    ::CloseHandle(upWrite);
    ::CloseHandle(downRead);
    if (!created) return;
    ::CloseHandle(started.hThread);
    process_ = Value(started.hProcess);
}

}  // namespace testing_support
