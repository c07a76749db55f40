// The console seen by a program that runs without one: its standard
// streams are pipes, so none of them is a console.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/error.h"

// Passed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace {

using namespace platform;

// Runs the test child with standard input, output and error on pipes (the
// input pipe stays open, with nothing in it, while the child runs); what
// it printed.
std::string RunWithPipes(const std::string& command) {
    int input[2];
    int output[2];
    if (::pipe(input) != 0) return "no pipe";
    // If the second pipe cannot be made, both ends of the first are closed before returning.
    if (::pipe(output) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return "no pipe";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the input pipe's read end as its standard input, and the output pipe's write
    // end as both output and error, so `printed` holds both streams in the order they were
    // written.
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // Copied into strings because argv needs non-const char pointers: argv[0] is the program and
    // argv[1] the command it runs.
    std::string program = CARPENTIX_TEST_CHILD;
    std::string argument = command;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // A failed spawn skips the read loop and the wait, and the test then sees "not started".
    std::string printed = spawned == 0 ? "" : "not started";
    char buffer[512];
    ssize_t got = 0;
    // Reads until read returns 0 (every write end closed, normally when the child exits) or -1 (an
    // error); each chunk is appended as it arrives.
    while (spawned == 0 && (got = ::read(output[0], buffer, sizeof buffer)) > 0) {
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    ::close(input[1]);
    // Reaps the child only when a pid was actually started.
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    return printed;
}

TEST(ConsoleStreams, StandardHandlesAreTheSameEachTimeAndOtherNumbersFail) {
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(which);
        EXPECT_NE(handle, INVALID_HANDLE_VALUE);
        EXPECT_NE(handle, nullptr);
        EXPECT_EQ(GetStdHandle(which), handle);
    }
    EXPECT_NE(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
    EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE));
    for (const DWORD which : {DWORD{0}, DWORD{1}, static_cast<DWORD>(-9), static_cast<DWORD>(-13)}) {
        // The error is cleared first, so the later check shows that GetStdHandle itself set
        // ERROR_INVALID_PARAMETER.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetStdHandle(which), INVALID_HANDLE_VALUE) << static_cast<int>(which);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << static_cast<int>(which);
    }
}

TEST(ConsoleStreams, ProgramWhoseStreamsArePipesHasNoConsole) {
    // Each line is one check the child made, and each reports failure with the same code; a single
    // success anywhere would change the text.
    EXPECT_EQ(RunWithPipes("console-report"),
              "in fail 6\n"
              "out fail 6\n"
              "err fail 6\n"
              "vt fail 6\n"
              "size fail 6\n");
}

TEST(ConsoleStreams, CallsOnWhatIsNoConsoleHandleFailWithInvalidHandle) {
    DWORD mode = 0;
    wchar_t text[4] = {L'a', L'b', L'c', 0};
    // Starts at 7 so the check after ReadConsoleW proves a failed read sets it back to 0.
    DWORD count = 7;
    CONSOLE_SCREEN_BUFFER_INFO info;
    for (const HANDLE handle : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetConsoleMode(handle, &mode));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetConsoleMode(handle, ENABLE_PROCESSED_INPUT));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(ReadConsoleW(handle, text, 3, &count, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(WriteConsoleW(handle, text, 3, &count, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(GetConsoleScreenBufferInfo(handle, &info));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    // Reading belongs to the input handle, writing and the size to output.
    EXPECT_FALSE(ReadConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text, 3, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteConsoleW(GetStdHandle(STD_INPUT_HANDLE), text, 3, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetConsoleScreenBufferInfo(GetStdHandle(STD_INPUT_HANDLE), &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A control routine that returns nonzero for every event it is given.
int AnswerYes(DWORD) { return 1; }

TEST(ConsoleStreams, ControlRoutineIsRemovedOnceOnly) {
    // ASSERT rather than EXPECT, because the removal checks below mean nothing unless the routine
    // was registered. The second removal fails because the routine is no longer registered.
    ASSERT_TRUE(SetConsoleCtrlHandler(AnswerYes, true));
    EXPECT_TRUE(SetConsoleCtrlHandler(AnswerYes, false));
    EXPECT_FALSE(SetConsoleCtrlHandler(AnswerYes, false));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
