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

// A program started without waiting for it, for tests that run several at
// once or act while one runs.
class RunningProgram {
public:
    RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    // Waits for the end (killing the program if the test did not).
    ~RunningProgram();

    // Waits for the end and collects what it printed.
    ProgramResult Wait();
    // What it has printed on standard output so far.
    std::string OutputSoFar() const;

private:
    std::filesystem::path folder_;
    int pid_ = -1;
    bool waited_ = false;
};

}  // namespace testing_support
