// The script of the script view: the user's actions, one per line, in the
// order they are to happen. Format (UTF-8, lines end in LF or CRLF):
//   # a comment (only whole lines; "#" may appear inside a path)
//   answer retry            the next message box is answered Retry
//   wait-for /tmp/go        waits until the host file exists, then goes on;
//                           performed when the next action is needed, so a
//                           wait before an answer happens while its box shows
//   press next              presses a frame button: next, back, exit or a number
//   system-command 16       chooses a system menu entry by command
//   click page3.1011        clicks a control (frame.N: a frame button)
//   select page0.1023 2     chooses item 2 of a page's list
//   type page2.1007 C:\Apps  sets the text of a page's edit field, as typed
//   chooser select C:\Data  selects a folder in the open folder-browse dialog
//   chooser type D:\Tools   replaces the text of its edit box
//   chooser ok               presses its OK button
//   chooser cancel           cancels it
// Words are matched without regard to case. A line that cannot be understood
// is kept as a problem with its line number and otherwise ignored.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/message_boxes.h"
#include "ui/view.h"

namespace ui::script {

enum class ActionKind {
    Answer,
    WaitFor,
    Press,
    SystemCommand,
    Click,
    Select,
    Type,
    ChooserSelect,
    ChooserType,
    ChooserOk,
    ChooserCancel,
};

// Whether the action is one of the folder-browse dialog's.
bool IsChooserAction(ActionKind kind);

struct Action {
    ActionKind kind = ActionKind::Answer;
    int line = 0;  // 1-based line of the script
    app::MessageResult answer = app::MessageResult::Ok;  // Answer
    std::string path;                                    // WaitFor: host path, UTF-8
    int command = 0;                                     // Press, SystemCommand
    ControlRef control{};                                // Click, Select, Type
    int item = 0;                                        // Select
    std::string text{};                                  // Type, ChooserSelect, ChooserType: UTF-8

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

// The longest script file read; a longer one is refused whole.
inline constexpr std::size_t kLongestScript = 1 << 20;

// Reads and parses a script file; a file that cannot be read (missing, a
// folder, a pipe or a device, longer than kLongestScript) gives an empty
// script with one problem saying so.
Script ReadScript(const std::filesystem::path& path);
// Reads and parses a script from a stream to its end, as ReadScript does a
// file; name is how its problems show it ("the script NAME is ...").
Script ReadScript(std::istream& in, const std::string& name);

// Why a script file could not be used, for whichever way it was read.
enum class UnusableFile { Unreadable, NoFile, TooLong };
// The empty script with the one problem that says so; path as shown.
Script UnusableScript(UnusableFile why, const std::string& path);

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

// Controls as script and transcript name them: "frame" (the frame window),
// "frame.1" (control 1 of the frame), "page2" (page 2 itself), "page2.1005"
// (control 1005 of page 2).
std::string ControlName(ControlRef control);
// The reverse, for controls only (not whole windows); nullopt for anything
// else.
std::optional<ControlRef> ControlFromName(std::string_view name);

}  // namespace ui::script
