// A program of ours run in a pseudo-terminal, as a person at a terminal runs
// it: the test types keys and reads what the program shows.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class PtyProgram {
public:
    // Starts the program on a new pseudo-terminal of `columns` x `rows`;
    // `environment` changes the inherited environment (an empty value
    // removes the variable).
    PtyProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment, int columns = 100, int rows = 40);
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;
    // Ends the program if the test did not.
    ~PtyProgram();

    bool Started() const { return pid_ > 0; }
    // Types the keys.
    void Type(const std::string& keys);
    // Reads what the program shows until `text` appears after what earlier
    // waits consumed (or the time is up); true when it did. What was read up
    // to and including the text is consumed.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Everything the program has shown so far.
    const std::string& Shown() const { return shown_; }
    // Closes the terminal, as closing its window does: the program gets a
    // hang-up.
    void CloseTerminal();
    // Sends a signal to the program.
    void Signal(int signal);
    // Waits for the end (reading what it still shows); the exit code, or
    // nullopt when it did not end in time or ended by a signal.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    // Reads what is there within `timeout`; false when nothing more can come.
    bool ReadSome(std::chrono::milliseconds timeout);

    int pid_ = -1;
    int master_ = -1;
    std::string shown_;
    std::size_t consumed_ = 0;
    std::optional<int> exitCode_;
    bool ended_ = false;
};

}  // namespace testing_support
