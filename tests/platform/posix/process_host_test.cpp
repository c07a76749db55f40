// Processes as the host sees them: a program started from outside the
// machine, and children that leave nothing behind on the host.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/text.h"
#include "tests/support/child/launch.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::ProcessTest;

TEST_F(ProcessTest, ProgramStartedByTheHostGetsItsArgumentsQuoted) {
    const auto result = testing_support::RunProgram(CARPENTIX_TEST_CHILD, {"print-command-line", "C:\\host line.txt"});
    ASSERT_EQ(result.exitCode, 0);
    const std::wstring line = platform::Utf8ToWide(readFile(L"C:\\host line.txt"));
    const auto parts = platform::SplitCommandLine(line);
    ASSERT_EQ(parts.size(), 3u) << platform::WideToUtf8(line);
    EXPECT_EQ(parts[0], testing_support::ChildProgram());
    EXPECT_EQ(parts[2], L"C:\\host line.txt");
}

TEST_F(ProcessTest, ChildWhoseHandlesAreClosedIsStillReaped) {
    ASSERT_TRUE(Start(Child() + L" sleep 100"));
    const auto proc = std::filesystem::path("/proc") / std::to_string(pid_);
    process_.reset();
    thread_.reset();
    // Once it has ended nothing of it may remain, not even a zombie.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::filesystem::exists(proc) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(std::filesystem::exists(proc));
}

}  // namespace
