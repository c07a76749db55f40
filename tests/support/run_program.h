// Runs a built program of ours as a child process and collects what it
// printed, for process-level tests of the tools and programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not end normally
    std::string out;
    std::string err;
};

// The child inherits the environment (INSTALLER_MACHINE names the test's
// machine).
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace testing_support
