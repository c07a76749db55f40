// The console over a real terminal: the test child runs on a pseudo-terminal
// whose other side the test holds, types into and reads from, as a user's
// terminal emulator would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/posix/console_text.h"
#include "platform/sync.h"

extern char** environ;

namespace {

using namespace platform;
using namespace std::chrono_literals;

constexpr auto kPatience = 10s;

struct TerminalOptions {
    std::vector<std::string> arguments;        // of the test child
    std::optional<std::string> term = "xterm";  // nullopt: TERM unset
    // The terminal is the child's controlling terminal: closing it sends
    // the child SIGHUP.
    bool controlling = true;
    unsigned short columns = 80;
    unsigned short rows = 24;
};

// The test child running on a fresh pseudo-terminal.
class TerminalChild {
public:
    explicit TerminalChild(const TerminalOptions& options) {
        winsize size{};
        size.ws_col = options.columns;
        size.ws_row = options.rows;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        original_ = settings();
        // Everything the child needs is made before fork: after it, only
        // calls a signal handler could make.
        std::vector<std::string> arguments{CARPENTIX_TEST_CHILD};
        arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "TERM=", 5) != 0) environment.emplace_back(*entry);
        }
        if (options.term) environment.push_back("TERM=" + *options.term);
        std::vector<char*> argv = Pointers(arguments);
        std::vector<char*> envp = Pointers(environment);
        pid_ = ::fork();
        if (pid_ == 0) RunChild(options.controlling, argv.data(), envp.data());
    }
    TerminalChild(const TerminalChild&) = delete;
    TerminalChild& operator=(const TerminalChild&) = delete;
    ~TerminalChild() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        CloseTerminal();
        if (slave_ >= 0) ::close(slave_);
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Types bytes; with pieces, each arrives on its own a moment apart.
    void Type(const std::vector<std::string>& pieces) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(2ms);
            ASSERT_EQ(::write(master_, pieces[i].data(), pieces[i].size()), static_cast<ssize_t>(pieces[i].size()));
        }
    }
    void Type(const std::string& bytes) { Type(std::vector<std::string>{bytes}); }

    // The next line the child shows with marker in it, from the marker on
    // (the terminal may echo a key such as "^C" before it), carriage
    // returns removed; empty when none came in time.
    std::string NextLine(std::string_view marker) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            std::size_t newline;
            while ((newline = shown_.find('\n', next_)) != std::string::npos) {
                std::string line = shown_.substr(next_, newline - next_);
                next_ = newline + 1;
                std::erase(line, '\r');
                const std::size_t at = line.find(marker);
                if (at != std::string::npos) return line.substr(at);
            }
            if (std::chrono::steady_clock::now() >= end || !ReadShown(end)) return "";
        }
    }

    // The terminal's settings now.
    termios settings() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now;
    }
    // The settings the terminal had before the child started.
    const termios& original() const { return original_; }

    // Closes the terminal as its window would be closed.
    void CloseTerminal() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

    // The child's wait status once it has ended; nullopt when it was still
    // running after the test's patience (it is killed then).
    std::optional<int> End() {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            if (master_ >= 0) ReadShown(std::chrono::steady_clock::now() + 5ms);
            else std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

private:
    static std::vector<char*> Pointers(std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        for (auto& s : strings) pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    [[noreturn]] void RunChild(bool controlling, char** argv, char** envp) {
        ::setsid();
        if (controlling) ::ioctl(slave_, TIOCSCTTY, 0);
        ::dup2(slave_, 0);
        ::dup2(slave_, 1);
        ::dup2(slave_, 2);
        ::close(master_);
        if (slave_ > 2) ::close(slave_);
        // Signals as a program started from a shell has them, whatever the
        // test runner does with its own.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (int number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) ::sigaction(number, &byDefault, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv, envp);
        ::_exit(127);
    }

    // Adds what the child showed until end; false when the terminal has
    // nothing more to give.
    bool ReadShown(std::chrono::steady_clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return true;
        char buffer[1024];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        shown_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    termios original_{};
    std::string shown_;
    std::size_t next_ = 0;
};

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

bool ExitedWith(std::optional<int> status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}
bool DiedOf(std::optional<int> status, int number) {
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == number;
}

// The settings a program changes through its modes.
void ExpectSameSettings(const termios& now, const termios& before) {
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VTIME], before.c_cc[VTIME]);
}

const std::string kRawMode = Hex(ENABLE_VIRTUAL_TERMINAL_INPUT);
const std::string kLineMode =
    Hex(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);

// ---- modes and size

struct TermCase {
    const char* name;
    std::optional<std::string> term;
    bool escapes;  // the output obeys escape sequences
};
void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }

class ConsoleModes : public ::testing::TestWithParam<TermCase> {};

TEST_P(ConsoleModes, FollowTheTerminalAndItsName) {
    TerminalChild child({.arguments = {"console-report"}, .term = GetParam().term});
    ASSERT_TRUE(child.started());
    const std::string output = GetParam().escapes ? "ok 5" : "ok 1";
    EXPECT_EQ(child.NextLine("in "), "in ok " + kLineMode);
    EXPECT_EQ(child.NextLine("out "), "out " + output);
    EXPECT_EQ(child.NextLine("err "), "err " + output);
    EXPECT_EQ(child.NextLine("vt "), GetParam().escapes ? "vt ok" : "vt fail 87");
    EXPECT_TRUE(ExitedWith(child.End(), 0));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ConsoleModes,
                         ::testing::Values(TermCase{"xterm", "xterm-256color", true}, TermCase{"dumb", "dumb", false},
                                           TermCase{"empty", "", false}, TermCase{"unset", std::nullopt, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ConsoleSize, IsTheTerminalsOrEightyByTwentyFourWhenItDoesNotSay) {
    struct Case {
        unsigned short columns, rows;
        const char* shown;
    };
    for (const Case& c : {Case{132, 43, "size 132x43"}, Case{0, 0, "size 80x24"}}) {
        SCOPED_TRACE(c.shown);
        TerminalChild child({.arguments = {"console-report"}, .columns = c.columns, .rows = c.rows});
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.NextLine("size "), c.shown);
        EXPECT_TRUE(ExitedWith(child.End(), 0));
    }
}

// ---- reading keys and lines

TEST(ConsoleInput, KeyByKeyEachKeyArrivesWholeAsTyped) {
    struct Key {
        const char* name;
        std::vector<std::string> pieces;  // typed a moment apart
        const char* read;
    };
    const std::vector<Key> keys = {
        {"letter", {"a"}, "read 61"},
        {"arrow", {"\x1b", "[A"}, "read 1b 5b 41"},
        {"F1", {"\x1bO", "P"}, "read 1b 4f 50"},
        {"Ctrl+Right", {"\x1b[1;", "5C"}, "read 1b 5b 31 3b 35 43"},
        {"Esc alone", {"\x1b"}, "read 1b"},
        {"u umlaut", {"\xc3", "\xbc"}, "read fc"},
        {"character beyond 16 bits", {"\xf0\x9f", "\x8c\xb2"}, "read 1f332"},
        {"Ctrl+C unprocessed", {"\x03"}, "read 3"},
        {"Enter", {"\r"}, "read d"},
    };
    TerminalChild child({.arguments = {"console-read", kRawMode, std::to_string(keys.size())}});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        child.Type(key.pieces);
        EXPECT_EQ(child.NextLine("read "), key.read);
    }
    EXPECT_TRUE(ExitedWith(child.End(), 0));
}

TEST(ConsoleInput, LineModeDeliversTheWholeLine) {
    TerminalChild child({.arguments = {"console-read", kLineMode, "1"}});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    child.Type("hel");
    std::this_thread::sleep_for(50ms);
    child.Type("lo\r");
    EXPECT_EQ(child.NextLine("read "), "read 68 65 6c 6c 6f d a");
    EXPECT_TRUE(ExitedWith(child.End(), 0));
}

TEST(ConsoleInput, ClosedTerminalSignalsTheWaitAndBreaksTheRead) {
    // Not the controlling terminal: no SIGHUP, only the closed terminal.
    TerminalChild child({.arguments = {"console-read", kRawMode, "1"}, .controlling = false});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    child.CloseTerminal();
    // 98 would be the wait timing out.
    EXPECT_TRUE(ExitedWith(child.End(), static_cast<int>(ERROR_BROKEN_PIPE)));
}

// ---- the terminal as the program found it

TEST(ConsoleSettings, ComeBackWhenTheProgramEnds) {
    TerminalChild child({.arguments = {"console-read", kRawMode, "1"}});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    EXPECT_EQ(child.settings().c_lflag & (ICANON | ECHO | ISIG), 0u);
    child.Type("x");
    EXPECT_TRUE(ExitedWith(child.End(), 0));
    ExpectSameSettings(child.settings(), child.original());
}

TEST(ConsoleSettings, ComeBackWhenAnUnhandledSignalEndsTheProgram) {
    TerminalChild child({.arguments = {"console-ctrl", "0", kRawMode}});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    ::kill(child.pid(), SIGTERM);
    EXPECT_EQ(child.NextLine("event "), "event 6");
    EXPECT_TRUE(DiedOf(child.End(), SIGTERM));
    ExpectSameSettings(child.settings(), child.original());
}

// ---- control events

struct ControlCase {
    const char* name;
    const char* answer;  // of the child's routine; "none": no routine
    int signal;          // sent to the child; 0: Ctrl+C typed
    const char* event;   // the routine's line; "" when there is none
    int diesOf;          // 0: the child lives on
};
void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

class ConsoleControl : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ConsoleControl, EventReachesTheRoutines) {
    const ControlCase& c = GetParam();
    TerminalChild child({.arguments = {"console-ctrl", c.answer, kLineMode}});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    if (c.signal == 0) {
        child.Type("\x03");
    } else {
        ::kill(child.pid(), c.signal);
    }
    if (*c.event != '\0') {
        EXPECT_EQ(child.NextLine("event "), c.event);
    }
    if (c.diesOf != 0) {
        EXPECT_TRUE(DiedOf(child.End(), c.diesOf));
        return;
    }
    // Alive: it still reads the line it waits for.
    child.Type("bye\r");
    EXPECT_EQ(child.NextLine("read "), "read 62 79 65 d a");
    EXPECT_TRUE(ExitedWith(child.End(), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Events, ConsoleControl,
    ::testing::Values(ControlCase{"CtrlCHandled", "1", 0, "event 0", 0},
                      ControlCase{"BreakHandled", "1", SIGQUIT, "event 1", 0},
                      ControlCase{"HangUpHandled", "1", SIGHUP, "event 2", 0},
                      ControlCase{"ShutdownHandled", "1", SIGTERM, "event 6", 0},
                      ControlCase{"CtrlCNotHandled", "0", 0, "event 0", SIGINT},
                      ControlCase{"CtrlCWithoutRoutine", "none", 0, "", SIGINT}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ConsoleControl, ClosingTheTerminalIsACloseEvent) {
    struct Case {
        const char* answer;
        bool handled;
    };
    for (const Case& c : {Case{"1", true}, Case{"none", false}}) {
        SCOPED_TRACE(c.answer);
        TerminalChild child({.arguments = {"console-ctrl", c.answer, kLineMode}});
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
        child.CloseTerminal();
        const auto status = child.End();
        // Handled, the program lives on and finds its terminal gone.
        if (c.handled) {
            EXPECT_TRUE(ExitedWith(status, static_cast<int>(ERROR_BROKEN_PIPE)));
        } else {
            EXPECT_TRUE(DiedOf(status, SIGHUP));
        }
    }
}

// ---- in this process

TEST(ConsoleHandles, ClosingAStandardHandleLeavesItWorking) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    {
        UniqueHandle owned(GetStdHandle(STD_OUTPUT_HANDLE));
    }
    EXPECT_TRUE(CloseHandle(output));
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), output);
    EXPECT_EQ(WaitForSingleObject(output, 0), WAIT_OBJECT_0);
    DWORD mode = 0;
    SetLastError(ERROR_SUCCESS);
    if (!GetConsoleMode(output, &mode)) {
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

// ---- text between the terminal and the console calls

TEST(ConsoleText, Utf8CutOffAtTheEndWaitsForItsRest) {
    struct Case {
        std::string_view bytes;
        std::size_t complete;
    };
    for (const Case& c : {Case{"", 0}, Case{"ab", 2}, Case{"a\xc3", 1}, Case{"a\xc3\xbc", 3}, Case{"\xe2\x82", 0},
                          Case{"\xe2\x82\xac", 3}, Case{"x\xf0\x9f\x8c", 1}, Case{"\xf0\x9f\x8c\xb2", 4},
                          // Not the start of a character: nothing to wait for.
                          Case{"a\xbc", 2}, Case{"\xff", 1}}) {
        EXPECT_EQ(posix::CompleteUtf8Length(c.bytes), c.complete) << testing::PrintToString(c.bytes);
    }
}

TEST(ConsoleText, EscapeSequenceCutOffAtTheEndIsAwaited) {
    struct Case {
        std::wstring_view text;
        bool inside;
    };
    for (const Case& c : {Case{L"a", false}, Case{L"\x1b", true}, Case{L"\x1b[", true}, Case{L"\x1b[1;5", true},
                          Case{L"\x1b[1;5C", false}, Case{L"\x1bO", true}, Case{L"\x1bOP", false},
                          Case{L"\x1b[[", true}, Case{L"\x1b[[A", false}, Case{L"\x1bx", false},
                          Case{L"\x1b[Aa\x1b", true}, Case{L"\x1b\x1b[", true}, Case{L"\x1b\x1b[B", false}}) {
        EXPECT_EQ(posix::EndsInsideEscapeSequence(c.text), c.inside) << testing::PrintToString(std::wstring(c.text));
    }
}

}  // namespace
