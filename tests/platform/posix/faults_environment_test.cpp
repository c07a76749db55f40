// A program started through the layer takes its fault rules from
// INSTALLER_FAULTS: a test holds it before a chosen call, acts meanwhile,
// then lets it go on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/child/launch.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProcessTest;

bool Exists(const wchar_t* path) { return platform::GetFileAttributesW(path) != platform::INVALID_FILE_ATTRIBUTES; }

TEST_F(ProcessTest, StartedProgramPausesWhereItsEnvironmentSays) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Data"));
    const fs::path release = machineDirectory().parent_path() / "go";
    const fs::path reached = fs::path(release) += ".reached";
    // The fixture has made this process read its own rules already: only
    // the child reads these.
    testing_support::SetEnvironment("INSTALLER_FAULTS", "folder-create:1:pause:" + release.string() + ":C:\\Data");
    const bool started = Start(Child() + L" make-folder C:\\Data\\Held");
    testing_support::UnsetEnvironment("INSTALLER_FAULTS");
    ASSERT_TRUE(started);

    EXPECT_TRUE(testing_support::WaitForFile(reached, process_.get()));
    EXPECT_FALSE(Exists(L"C:\\Data\\Held"));
    // The held program keeps nothing locked that the test's own calls need.
    auto meanwhile = std::async(std::launch::async, [] { return platform::CreateDirectoryW(L"C:\\Data\\Meanwhile"); });
    EXPECT_EQ(meanwhile.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::ofstream{release};
    EXPECT_TRUE(meanwhile.get());

    EXPECT_EQ(testing_support::ExitCodeAfterEnd(process_.get()), 0u);
    EXPECT_TRUE(Exists(L"C:\\Data\\Held"));
}

// A crash rule ends the program before the call, with nothing after it:
// the folder is never made, and the exit code tells the crash apart. A call
// the rule does not match goes on. The trace names every countable call,
// the crashed one last.
TEST_F(ProcessTest, StartedProgramCrashesWhereItsEnvironmentSays) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Data"));
    const fs::path trace = machineDirectory().parent_path() / "trace";
    testing_support::SetEnvironment("INSTALLER_TRACE", trace.string());
    testing_support::SetEnvironment("INSTALLER_FAULTS", "folder-create:1:crash:C:\\Data\\Crashed");
    ASSERT_TRUE(Start(Child() + L" make-folder C:\\Data\\Other"));
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(process_.get()), 0u);
    const bool started = Start(Child() + L" make-folder C:\\Data\\Crashed");
    testing_support::UnsetEnvironment("INSTALLER_FAULTS");
    testing_support::UnsetEnvironment("INSTALLER_TRACE");
    ASSERT_TRUE(started);
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(process_.get()),
              static_cast<platform::DWORD>(platform::faults::kCrashExitCode));
    EXPECT_TRUE(Exists(L"C:\\Data\\Other"));
    EXPECT_FALSE(Exists(L"C:\\Data\\Crashed"));

    // Both programs appended their calls; each counts its own from 1.
    std::ifstream in(trace);
    std::vector<std::string> folderCalls;
    std::string last;
    for (std::string line; std::getline(in, line); last = line) {
        if (line.rfind("folder-create ", 0) == 0) folderCalls.push_back(line);
    }
    EXPECT_EQ(folderCalls, (std::vector<std::string>{"folder-create 1 C:\\Data\\Other",
                                                     "folder-create 1 C:\\Data\\Crashed"}));
    EXPECT_EQ(last, "folder-create 1 C:\\Data\\Crashed");
}

}  // namespace
