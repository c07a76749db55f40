// A program run on a pseudo-terminal of its own, as a person at a terminal
// runs it: the test types keys, reads what the program shows, looks at the
// terminal's settings, closes the terminal or signals the program.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct PtyOptions {
    std::vector<std::string> arguments;
    // Changes to the inherited environment: a value sets the variable,
    // nullopt removes it.
    std::map<std::string, std::optional<std::string>> environment;
    // The terminal is the program's controlling terminal: closing it sends
    // the program SIGHUP.
    bool controlling = true;
    unsigned short columns = 80;
    unsigned short rows = 24;
};

class PtyProgram {
public:
    PtyProgram(const std::filesystem::path& program, const PtyOptions& options);
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;
    // Ends the program if the test did not.
    ~PtyProgram();

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Types the bytes; with pieces, each arrives on its own a moment apart.
    void Type(const std::string& bytes);
    void Type(const std::vector<std::string>& pieces);

    // Reads what the program shows until `text` appears after what earlier
    // reads consumed; true when it did in time. Consumes up to the text.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The next line shown with `marker` in it, from the marker on, carriage
    // returns removed; empty when none came in time. Consumes that line.
    std::string NextLine(std::string_view marker, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Everything the program has shown so far.
    const std::string& Shown() const { return shown_; }

    // The terminal's settings now, and before the program started.
    termios TerminalSettings() const;
    const termios& OriginalSettings() const { return original_; }

    // Closes the terminal, as closing its window does.
    void CloseTerminal();
    void Signal(int signal);

    // The program's wait status once it has ended, reading what it still
    // shows meanwhile; nullopt when it was still running in time.
    std::optional<int> WaitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Its exit code; nullopt when it did not end in time or died of a signal.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

private:
    // Reads what arrives within `timeout`: -1 when nothing more can come
    // (the terminal is closed), else the number of bytes read.
    long ReadSome(std::chrono::milliseconds timeout);

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    termios original_{};
    std::string shown_;
    std::size_t consumed_ = 0;
};

}  // namespace testing_support
