// The console over a real terminal: the test child runs on a pseudo-terminal
// whose other side the test holds, types into and reads from, as a user's
// terminal emulator would.

#include <gtest/gtest.h>
#include <signal.h>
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
#include "tests/support/pty_program.h"


namespace {

using namespace platform;
using namespace std::chrono_literals;

constexpr auto kPatience = 10s;

// The test child on a fresh pseudo-terminal, with TERM as given (nullopt:
// unset).
struct TerminalOptions {
    // These are passed to the test child as its command line. The first one picks what the child
    // does, such as "console-report" or "console-read".
    std::vector<std::string> arguments;
    // std::nullopt leaves TERM unset in the child, and an empty string sets it to empty. The mode
    // test tells these two cases apart.
    std::optional<std::string> term = "xterm";
    bool controlling = true;
    // A size of 0 by 0 makes the terminal report no size. The size test expects 80x24 in that
    // case.
    unsigned short columns = 80;
    unsigned short rows = 24;
};

class TerminalChild : public testing_support::PtyProgram {
public:
    // Starts the test child on a new pseudo-terminal, with TERM as its only environment entry and
    // the size and controlling choice taken from the options.
    explicit TerminalChild(const TerminalOptions& options)
        : PtyProgram(CARPENTIX_TEST_CHILD, {.arguments = options.arguments,
                                            .environment = {{"TERM", options.term}},
                                            .controlling = options.controlling,
                                            .columns = options.columns,
                                            .rows = options.rows}) {}
};

// Formats the value in lowercase hex with no prefix, which is the form the child uses for modes
// and bytes; 255 becomes "ff". Sixteen chars are enough for any 32-bit value.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// A missing status counts as a failure, as does an exit by signal.
bool ExitedWith(std::optional<int> status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}
// True only for a death by that signal, so a normal exit with the same number does not match.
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

// Passed to the child as its console input mode. The raw mode keeps only virtual-terminal input,
// so keys arrive one by one and Ctrl+C arrives as a byte.
const std::string kRawMode = Hex(ENABLE_VIRTUAL_TERMINAL_INPUT);
// The mode test expects exactly this value as the child's default input mode.
const std::string kLineMode =
    Hex(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);

// ---- modes and size

struct TermCase {
    const char* name;
    std::optional<std::string> term;
    bool escapes;  // the output obeys escape sequences
};
// Lets gtest print the case's name instead of its bytes.
void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }

class ConsoleModes : public ::testing::TestWithParam<TermCase> {};

// The child reports its input, output, error and virtual-terminal results. The output modes and
// the "vt" line depend only on whether TERM names a terminal that obeys escape sequences.
TEST_P(ConsoleModes, FollowTheTerminalAndItsName) {
    TerminalChild child({.arguments = {"console-report"}, .term = GetParam().term});
    ASSERT_TRUE(child.Started());
    const std::string output = GetParam().escapes ? "ok 5" : "ok 1";
    EXPECT_EQ(child.NextLine("in "), "in ok " + kLineMode);
    EXPECT_EQ(child.NextLine("out "), "out " + output);
    EXPECT_EQ(child.NextLine("err "), "err " + output);
    EXPECT_EQ(child.NextLine("vt "), GetParam().escapes ? "vt ok" : "vt fail 87");
    EXPECT_TRUE(ExitedWith(child.WaitStatus(), 0));
}

// Only "xterm-256color" counts as obeying escape sequences. "dumb", an empty TERM and an unset
// TERM all fall back to the same results.
INSTANTIATE_TEST_SUITE_P(Terminals, ConsoleModes,
                         ::testing::Values(TermCase{"xterm", "xterm-256color", true}, TermCase{"dumb", "dumb", false},
                                           TermCase{"empty", "", false}, TermCase{"unset", std::nullopt, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ConsoleSize, IsTheTerminalsOrEightyByTwentyFourWhenItDoesNotSay) {
    struct Case {
        unsigned short columns, rows;
        const char* shown;
    };
    // A terminal that reports 0 by 0 gives the default of 80 by 24; 132 by 43 is passed through as
    // reported.
    for (const Case& c : {Case{132, 43, "size 132x43"}, Case{0, 0, "size 80x24"}}) {
        SCOPED_TRACE(c.shown);
        TerminalChild child({.arguments = {"console-report"}, .columns = c.columns, .rows = c.rows});
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.NextLine("size "), c.shown);
        EXPECT_TRUE(ExitedWith(child.WaitStatus(), 0));
    }
}

// ---- reading keys and lines

TEST(ConsoleInput, KeyByKeyEachKeyArrivesWholeAsTyped) {
    struct Key {
        const char* name;
        std::vector<std::string> pieces;  // typed a moment apart
        const char* read;
    };
    // The pieces of each key are typed apart, and the child must still return the key in a single
    // read. For example, "\xc3" then "\xbc" read as fc, and the four bytes f0 9f 8c b2 read as
    // 1f332. Enter typed as "\r" reads as d.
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
    // The child reads exactly as many keys as the table holds, then exits.
    TerminalChild child({.arguments = {"console-read", kRawMode, std::to_string(keys.size())}});
    ASSERT_TRUE(child.Started());
    // The "ready" line carries u-umlaut as UTF-8, which shows the child's output encoding before
    // any typing starts.
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        child.Type(key.pieces);
        EXPECT_EQ(child.NextLine("read "), key.read);
    }
    EXPECT_TRUE(ExitedWith(child.WaitStatus(), 0));
}

// The line is typed in two pieces with a pause, and one read returns all of "hello". Enter is
// delivered as d a (CR LF).
TEST(ConsoleInput, LineModeDeliversTheWholeLine) {
    TerminalChild child({.arguments = {"console-read", kLineMode, "1"}});
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    child.Type("hel");
    std::this_thread::sleep_for(50ms);
    child.Type("lo\r");
    EXPECT_EQ(child.NextLine("read "), "read 68 65 6c 6c 6f d a");
    EXPECT_TRUE(ExitedWith(child.WaitStatus(), 0));
}

// Without a controlling terminal no SIGHUP arrives. The pending read must end with
// ERROR_BROKEN_PIPE as the exit code.
TEST(ConsoleInput, ClosedTerminalSignalsTheWaitAndBreaksTheRead) {
    // Not the controlling terminal: no SIGHUP, only the closed terminal.
    TerminalChild child({.arguments = {"console-read", kRawMode, "1"}, .controlling = false});
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    child.CloseTerminal();
    // 98 would be the wait timing out.
    EXPECT_TRUE(ExitedWith(child.WaitStatus(), static_cast<int>(ERROR_BROKEN_PIPE)));
}

// ---- the terminal as the program found it

TEST(ConsoleSettings, ComeBackWhenTheProgramEnds) {
    TerminalChild child({.arguments = {"console-read", kRawMode, "1"}});
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    // While the child runs in raw mode, canonical input, echo and signal keys are off.
    EXPECT_EQ(child.TerminalSettings().c_lflag & (ICANON | ECHO | ISIG), 0u);
    child.Type("x");
    EXPECT_TRUE(ExitedWith(child.WaitStatus(), 0));
    ExpectSameSettings(child.TerminalSettings(), child.OriginalSettings());
}

// Answer "0" means the routine does not handle the event. SIGTERM is reported as event 6, the
// child then dies of SIGTERM, and the terminal settings are still restored.
TEST(ConsoleSettings, ComeBackWhenAnUnhandledSignalEndsTheProgram) {
    TerminalChild child({.arguments = {"console-ctrl", "0", kRawMode}});
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    ::kill(child.Pid(), SIGTERM);
    EXPECT_EQ(child.NextLine("event "), "event 6");
    EXPECT_TRUE(DiedOf(child.WaitStatus(), SIGTERM));
    ExpectSameSettings(child.TerminalSettings(), child.OriginalSettings());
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

// When the case sets no signal, Ctrl+C is typed as the byte 3. In line mode that is turned into an
// event. A child that survives must still finish its pending line read.
TEST_P(ConsoleControl, EventReachesTheRoutines) {
    const ControlCase& c = GetParam();
    TerminalChild child({.arguments = {"console-ctrl", c.answer, kLineMode}});
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
    if (c.signal == 0) {
        child.Type("\x03");
    } else {
        ::kill(child.Pid(), c.signal);
    }
    if (*c.event != '\0') {
        EXPECT_EQ(child.NextLine("event "), c.event);
    }
    if (c.diesOf != 0) {
        EXPECT_TRUE(DiedOf(child.WaitStatus(), c.diesOf));
        return;
    }
    // Alive: it still reads the line it waits for.
    child.Type("bye\r");
    EXPECT_EQ(child.NextLine("read "), "read 62 79 65 d a");
    EXPECT_TRUE(ExitedWith(child.WaitStatus(), 0));
}

// The events map as Ctrl+C to 0, SIGQUIT to 1, SIGHUP to 2 and SIGTERM to 6. An unhandled Ctrl+C,
// or one with no routine at all, ends the child by SIGINT.
INSTANTIATE_TEST_SUITE_P(
    Events, ConsoleControl,
    ::testing::Values(ControlCase{"CtrlCHandled", "1", 0, "event 0", 0},
                      ControlCase{"BreakHandled", "1", SIGQUIT, "event 1", 0},
                      ControlCase{"HangUpHandled", "1", SIGHUP, "event 2", 0},
                      ControlCase{"ShutdownHandled", "1", SIGTERM, "event 6", 0},
                      ControlCase{"CtrlCNotHandled", "0", 0, "event 0", SIGINT},
                      ControlCase{"CtrlCWithoutRoutine", "none", 0, "", SIGINT}),
    [](const auto& param) { return std::string(param.param.name); });

// Closing the controlling terminal is a close event. Handled, the child lives on and its read
// fails with ERROR_BROKEN_PIPE; with no routine, it dies of SIGHUP.
TEST(ConsoleControl, ClosingTheTerminalIsACloseEvent) {
    struct Case {
        const char* answer;
        bool handled;
    };
    for (const Case& c : {Case{"1", true}, Case{"none", false}}) {
        SCOPED_TRACE(c.answer);
        TerminalChild child({.arguments = {"console-ctrl", c.answer, kLineMode}});
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.NextLine("ready"), "ready \xc3\xbc");
        child.CloseTerminal();
        const auto status = child.WaitStatus();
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
    // Destroying the UniqueHandle and then an explicit CloseHandle still leave the standard handle
    // the same and signalled. GetConsoleMode may fail only with ERROR_INVALID_HANDLE.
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
        // The result is the byte count up to a trailing character that is cut off; "a\xc3" gives
        // 1. A stray continuation byte or "\xff" starts nothing, so such bytes count as complete.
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
        // Only the last escape sequence matters: "\x1b[Aa\x1b" is still inside one. "\x1b[1;5"
        // waits for its final letter, while "\x1bx" is already finished.
        EXPECT_EQ(posix::EndsInsideEscapeSequence(c.text), c.inside) << testing::PrintToString(std::wstring(c.text));
    }
}

}  // namespace
