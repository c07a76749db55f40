// The script of the script view: the user's actions, one per line, in the
// order they are to happen. Format (UTF-8, lines end in LF or CRLF):
//   # a comment (only whole lines; "#" may appear inside a path)
//   answer retry            the next message box is answered Retry
//   wait-for /tmp/go        waits until the host file exists, then goes on;
//                           performed when the next action is needed, so a
//                           wait before an answer happens while its box shows
//   press next              presses a frame button: next, back, exit or a number
//   system-command 16       chooses a system menu entry by command
// Words are matched without regard to case. A line that cannot be understood
// is kept as a problem with its line number and otherwise ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/user_interface.h"

namespace ui::script {

enum class ActionKind { Answer, WaitFor, Press, SystemCommand };

struct Action {
    ActionKind kind = ActionKind::Answer;
    int line = 0;  // 1-based line of the script
    app::MessageResult answer = app::MessageResult::Ok;  // Answer
    std::string path;                                    // WaitFor: host path, UTF-8
    int command = 0;                                     // Press, SystemCommand

    bool operator==(const Action&) const = default;
};

struct Problem {
    int line = 0;  // 0: the script as a whole
    std::string message;

    bool operator==(const Problem&) const = default;
};

struct Script {
    std::vector<Action> actions;
    std::vector<Problem> problems;
};

Script ParseScript(std::string_view text);

// Reads and parses a script file; a file that cannot be read gives an empty
// script with one problem saying so.
Script ReadScript(const std::filesystem::path& path);

// Button names shared by script and transcript: ok, cancel, abort, retry,
// ignore, yes, no.
std::string_view AnswerName(app::MessageResult answer);
std::optional<app::MessageResult> AnswerFromName(std::string_view name);

// Frame commands by name: next 1, exit 2, back 3.
inline constexpr int kCommandNext = 1;
inline constexpr int kCommandExit = 2;
inline constexpr int kCommandBack = 3;
// "next", "exit", "back", or the number for any other command.
std::string CommandName(int command);

}  // namespace ui::script
