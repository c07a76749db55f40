// Processes: command lines split by the Windows rules, real children
// started from a Windows command line, their exit codes and waits.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tests/support/child/launch.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/wine.h"

namespace {

using platform::UniqueHandle;
using testing_support::StartChild;

struct SplitCase {
    const wchar_t* line;
    std::vector<std::wstring> expected;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsByTheWindowsRules) {
    EXPECT_EQ(platform::SplitCommandLine(GetParam().line), GetParam().expected) << platform::WideToUtf8(GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{L"prog a  b\tc", {L"prog", L"a", L"b", L"c"}},
        SplitCase{LR"("C:\Program Files\Q\Carpentix.exe" /Register /Background)",
                  {LR"(C:\Program Files\Q\Carpentix.exe)", L"/Register", L"/Background"}},
        SplitCase{LR"(prog "a b" c)", {L"prog", L"a b", L"c"}},
        SplitCase{LR"(prog a"b c"d)", {L"prog", L"ab cd"}},
        // Backslashes are literal unless they precede a quote.
        SplitCase{LR"(prog C:\dir\ x\\y)", {L"prog", LR"(C:\dir\)", LR"(x\\y)"}},
        SplitCase{LR"(prog "a\"b")", {L"prog", L"a\"b"}},
        SplitCase{LR"(prog "a\\" b)", {L"prog", LR"(a\)", L"b"}},
        SplitCase{LR"(prog a\\\"b)", {L"prog", LR"(a\"b)"}},
        SplitCase{LR"(prog a\\\\"b c")", {L"prog", LR"(a\\b c)"}},
        SplitCase{LR"(prog "" x)", {L"prog", L"", L"x"}},
        SplitCase{LR"(prog "open ended)", {L"prog", L"open ended"}},
        SplitCase{L"prog a   ", {L"prog", L"a"}},
        // The program name: quotes only as its first character, no
        // backslash rules, and a leading blank means an empty name.
        SplitCase{LR"("C:\a b\x"y z)", {LR"(C:\a b\x)", L"y", L"z"}},
        SplitCase{LR"(C:\x"y z)", {LR"(C:\x"y)", L"z"}},
        SplitCase{LR"("C:\dir\" a)", {LR"(C:\dir\)", L"a"}},
        SplitCase{L" prog a", {L"", L"prog", L"a"}}));

TEST(SplitCommandLine, EmptyLineNamesTheRunningProgram) {
    const auto parts = platform::SplitCommandLine(L"");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0].ends_with(L"platform_tests") || parts[0].ends_with(L"platform_tests.exe"))
        << platform::WideToUtf8(parts[0]);
}

using testing_support::ProcessTest;

struct ExitCase {
    const wchar_t* arguments;
    platform::DWORD expected;
};

class ExitCodeTest : public ProcessTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCodeTest, IsThe32BitValueOfTheProgramsEnd) {
    ASSERT_TRUE(Start(Child() + L" " + GetParam().arguments));
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(process_.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitCodeTest,
                         ::testing::Values(ExitCase{L"exit 0", 0}, ExitCase{L"exit 1", 1},
                                           ExitCase{L"exit -10", 0xFFFFFFF6}, ExitCase{L"exit -11", 0xFFFFFFF5},
                                           ExitCase{L"exit-process 4294967286", 0xFFFFFFF6},
                                           // Killed by SIGABRT: what abort() ends with on Windows.
                                           ExitCase{L"crash", 3}));

TEST_F(ProcessTest, ChildSeesItsExactCommandLine) {
    const std::wstring line = Child() + L"   print-command-line  \"C:\\Users\\Public\\line out.txt\"  ";
    ASSERT_TRUE(Start(line));
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(process_.get()), 0u);
    EXPECT_EQ(platform::Utf8ToWide(readFile(L"C:\\Users\\Public\\line out.txt")), line);
}

TEST_F(ProcessTest, ApplicationNameRunsTheProgramWhateverTheLineSays) {
    const std::wstring line = L"Carpentix.exe print-command-line C:\\line.txt";
    ASSERT_TRUE(Start(line, nullptr, testing_support::ChildProgram().c_str()));
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(process_.get()), 0u);
    EXPECT_EQ(platform::Utf8ToWide(readFile(L"C:\\line.txt")), line);
}

TEST_F(ProcessTest, ChildWorksInTheGivenFolder) {
    ASSERT_TRUE(Start(Child() + L" write-cwd C:\\cwd.txt", L"c:\\users\\public"));
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(process_.get()), 0u);
    // The same folder; the system keeps no promise about the letter case of
    // the spelling the child then reports.
    const std::wstring folder = platform::Utf8ToWide(readFile(L"C:\\cwd.txt"));
    EXPECT_TRUE(platform::EqualsIgnoreCase(folder, L"C:\\Users\\Public")) << platform::WideToUtf8(folder);
}

TEST_F(ProcessTest, StartFailures) {
    writeProgram(L"C:\\Tools\\notes.exe", "not a program");
    struct Case {
        std::wstring line;
        const wchar_t* folder;
        platform::DWORD error;
    };
    const auto check = [&](const Case& c) {
        EXPECT_FALSE(Start(c.line, c.folder)) << platform::WideToUtf8(c.line);
        EXPECT_EQ(platform::GetLastError(), c.error) << platform::WideToUtf8(c.line);
    };
    for (const Case& c : {Case{L"C:\\Tools\\missing.exe", nullptr, platform::ERROR_FILE_NOT_FOUND},
                          Case{L"C:\\Tools\\notes.exe", nullptr, platform::ERROR_BAD_EXE_FORMAT},
                          Case{Child() + L" exit 0", L"C:\\NoSuchFolder", platform::ERROR_DIRECTORY}}) {
        check(c);
    }
    SKIP_UNDER_WINE("CreateProcessW reports ERROR_FILE_NOT_FOUND for a program in a missing folder and for a folder");
    check({L"C:\\NoSuchFolder\\missing.exe", nullptr, platform::ERROR_PATH_NOT_FOUND});
    check({L"C:\\Tools", nullptr, platform::ERROR_ACCESS_DENIED});
}

TEST_F(ProcessTest, InjectedStartFailure) {
    platform::faults::Add({platform::faults::Operation::ProcessStart, 1, platform::ERROR_ACCESS_DENIED, L""});
    EXPECT_FALSE(Start(Child() + L" exit 0"));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Start(Child() + L" exit 0"));  // only the first start fails
}

TEST_F(ProcessTest, WaitTimesOutWhileTheChildRunsThenTerminateEndsIt) {
    ASSERT_TRUE(Start(Child() + L" sleep 60000"));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::WaitForSingleObject(process_.get(), 50), platform::WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    EXPECT_EQ(platform::WaitForSingleObject(thread_.get(), 0), platform::WAIT_TIMEOUT);
    platform::DWORD code = 0;
    ASSERT_TRUE(platform::GetExitCodeProcess(process_.get(), &code));
    EXPECT_EQ(code, platform::STILL_ACTIVE);

    ASSERT_TRUE(platform::TerminateProcess(process_.get(), 7));
    EXPECT_EQ(platform::WaitForSingleObject(process_.get(), 0), platform::WAIT_OBJECT_0);
    EXPECT_EQ(platform::WaitForSingleObject(thread_.get(), 0), platform::WAIT_OBJECT_0);
    ASSERT_TRUE(platform::GetExitCodeProcess(process_.get(), &code));
    EXPECT_EQ(code, 7u);
    SKIP_UNDER_WINE("TerminateProcess of a process that has ended succeeds");
    EXPECT_FALSE(platform::TerminateProcess(process_.get(), 8));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
}

TEST_F(ProcessTest, ProcessFunctionsRefuseOtherHandles) {
    platform::DWORD code = 0;
    EXPECT_FALSE(platform::GetExitCodeProcess(nullptr, &code));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
    UniqueHandle mutex(platform::CreateMutexW(nullptr, false, nullptr));
    EXPECT_FALSE(platform::TerminateProcess(mutex.get(), 1));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
}

}  // namespace
