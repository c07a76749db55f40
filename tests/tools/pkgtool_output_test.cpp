// pkgtool extract reports each step as it happens: a program that follows
// its output, or reads what is left after it was killed, sees every line so
// far, not only what a full buffer let through.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PkgtoolOutputTest : public testing_support::MachineTest {};

TEST_F(PkgtoolOutputTest, EachLineIsThereWhileTheExtractionStillRuns) {
    const fs::path work = machineDirectory().parent_path() / "work";
    fs::create_directories(work);
    std::ofstream(work / "package.manifest") << "ProgramFile\t<InstallPath>\tdigits.txt\n";
    std::ofstream(work / "digits.txt") << "123456789";
    const fs::path pkgtool = testing_support::BuildDirectory() / "tools" / "pkgtool";
    ASSERT_EQ(testing_support::RunProgram(pkgtool, {"build", (work / "package.manifest").string(),
                                                    (work / "small.package").string()})
                  .exitCode,
              0);

    // The written file cannot be read back (in use): the tool waits a
    // second between tries, three times, before it reports the error.
    ::setenv("INSTALLER_FAULTS", "file-read:0:32:C:\\Out\\digits.txt", 1);
    testing_support::RunningProgram extraction(pkgtool, {"extract", (work / "small.package").string(), "C:\\Out"});
    ::unsetenv("INSTALLER_FAULTS");

    std::string seen;
    for (const auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(10ms)) {
        seen = extraction.OutputSoFar();
        if (seen.find("file_begin 0 C:\\Out\\digits.txt\n") != std::string::npos) break;
    }
    EXPECT_NE(seen.find("start\nprogress "), std::string::npos) << seen;
    EXPECT_NE(seen.find("file_begin 0 C:\\Out\\digits.txt\n"), std::string::npos) << seen;
    // Seen before the tool gave up on the file: its last line is not there yet.
    EXPECT_EQ(seen.find("error"), std::string::npos) << seen;
    EXPECT_EQ(extraction.Wait().exitCode, 1);
}

}  // namespace
