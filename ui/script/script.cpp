/*
 * Turns script text into actions and problems: ParseScript splits it into lines, drops blank and
 * comment lines, and hands each remaining line to ParseLine, which matches the action word without
 * regard to case and either appends an Action or records a Problem with the line number.
 * ReadScript checks the kind and size of the input before parsing, and the name tables serve both
 * parsing and the transcript's reverse lookups.
 */
#include "ui/script/script.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <utility>

namespace ui::script {

namespace {

using app::MessageResult;

// One table serves both directions, so AnswerName and AnswerFromName cannot disagree.
constexpr std::array<std::pair<MessageResult, std::string_view>, 7> kAnswerNames{{
    {MessageResult::Ok, "ok"},
    {MessageResult::Cancel, "cancel"},
    {MessageResult::Abort, "abort"},
    {MessageResult::Retry, "retry"},
    {MessageResult::Ignore, "ignore"},
    {MessageResult::Yes, "yes"},
    {MessageResult::No, "no"},
}};

constexpr std::array<std::pair<int, std::string_view>, 3> kCommandNames{{
    {kCommandNext, "next"},
    {kCommandExit, "exit"},
    {kCommandBack, "back"},
}};

// Newline is not blank: ParseScript splits on it first, and the CR of a CRLF line is then trimmed
// as a blank.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case is ignored only for ASCII letters; other bytes, such as those of UTF-8 characters, must
// match exactly.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

std::optional<int> ParseNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: from_chars takes no leading blank or plus sign, a value past
    // int fails as out of range, trailing text such as "12a" fails the end check, and "-1" fails
    // the sign check.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<int> CommandFromName(std::string_view name) {
    for (const auto& [command, commandName] : kCommandNames) {
        if (SameWord(name, commandName)) return command;
    }
    // A command not named in the table may be given as a number, so "press 7" gives command 7.
    return ParseNumber(name);
}

// The first word of text, and the rest without the blanks around it.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
    std::size_t split = 0;
    while (split < text.size() && !IsBlank(text[split])) ++split;
    // Example: "page0.1023  2" gives "page0.1023" and "2"; text with no blank gives itself and an
    // empty rest.
    return {text.substr(0, split), Trim(text.substr(split))};
}

bool IsPageControl(const std::optional<ControlRef>& control) {
    // Select and type work only on page controls, so a name that did not parse or a frame control
    // is refused.
    return control && control->window != kFrameWindow;
}

// One non-empty, non-comment line: the action word and its argument.
void ParseLine(std::string_view line, int number, Script& script) {
    const auto [word, argument] = SplitWord(line);
    // The lambda returns void, so each branch can record a problem and leave with one return,
    // adding no action.
    auto problem = [&](std::string message) { script.problems.push_back({number, std::move(message)}); };

    Action action;
    action.line = number;
    if (SameWord(word, "answer")) {
        const std::optional<MessageResult> answer = AnswerFromName(argument);
        if (!answer) return problem("unknown answer \"" + std::string(argument) + "\"");
        action.kind = ActionKind::Answer;
        action.answer = *answer;
    } else if (SameWord(word, "wait-for")) {
        if (argument.empty()) return problem("wait-for needs a path");
        action.kind = ActionKind::WaitFor;
        action.path = std::string(argument);
    } else if (SameWord(word, "press")) {
        const std::optional<int> command = CommandFromName(argument);
        if (!command) return problem("unknown button \"" + std::string(argument) + "\"");
        action.kind = ActionKind::Press;
        action.command = *command;
    } else if (SameWord(word, "system-command")) {
        const std::optional<int> command = ParseNumber(argument);
        if (!command) return problem("system-command needs a number, not \"" + std::string(argument) + "\"");
        action.kind = ActionKind::SystemCommand;
        action.command = *command;
    } else if (SameWord(word, "click")) {
        const std::optional<ControlRef> control = ControlFromName(argument);
        if (!control) {
            return problem("click needs a control such as page2.1005 or frame.1, not \"" + std::string(argument) + "\"");
        }
        action.kind = ActionKind::Click;
        action.control = *control;
    } else if (SameWord(word, "select")) {
        const auto [name, item] = SplitWord(argument);
        const std::optional<ControlRef> control = ControlFromName(name);
        const std::optional<int> index = ParseNumber(item);
        if (!IsPageControl(control) || !index) {
            return problem("select needs a control of a page and an item number, not \"" + std::string(argument) +
                           "\"");
        }
        action.kind = ActionKind::Select;
        action.control = *control;
        action.item = *index;
    } else if (SameWord(word, "type")) {
        const auto [name, text] = SplitWord(argument);
        const std::optional<ControlRef> control = ControlFromName(name);
        if (!IsPageControl(control)) {
            return problem("type needs a control of a page, not \"" + std::string(name) + "\"");
        }
        action.kind = ActionKind::Type;
        action.control = *control;
        action.text = std::string(text);
    } else if (SameWord(word, "chooser")) {
        const auto [what, rest] = SplitWord(argument);
        // Select needs a folder, and OK and cancel take nothing after them, while type accepts an
        // empty rest so the edit box can be cleared.
        if (SameWord(what, "select") && !rest.empty()) {
            action.kind = ActionKind::ChooserSelect;
        } else if (SameWord(what, "type")) {
            action.kind = ActionKind::ChooserType;
        } else if (SameWord(what, "ok") && rest.empty()) {
            action.kind = ActionKind::ChooserOk;
        } else if (SameWord(what, "cancel") && rest.empty()) {
            action.kind = ActionKind::ChooserCancel;
        } else {
            return problem("chooser needs select FOLDER, type TEXT, ok or cancel, not \"" + std::string(argument) +
                           "\"");
        }
        // Shared by all four kinds; for OK and cancel it is always empty.
        action.text = std::string(rest);
    } else {
        // The whole line is quoted so the message shows what was written, not just the unknown
        // word.
        return problem("unknown action \"" + std::string(line) + "\"");
    }
    script.actions.push_back(std::move(action));
}

}  // namespace

bool IsChooserAction(ActionKind kind) {
    return kind == ActionKind::ChooserSelect || kind == ActionKind::ChooserType || kind == ActionKind::ChooserOk ||
           kind == ActionKind::ChooserCancel;
}

Script ParseScript(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // A leading UTF-8 byte order mark would otherwise stick to the first word and make it unknown.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    Script script;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // A last line without LF is taken whole; a final LF leaves nothing, so no empty extra line
        // is counted.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before any skipping, so blank and comment lines keep problem numbers matching
        // the file's lines.
        ++number;
        const std::string_view line = Trim(raw);
        // A # counts as a comment only as the line's first non-blank character; inside an argument
        // it is kept.
        if (line.empty() || line.front() == '#') continue;
        ParseLine(line, number, script);
    }
    return script;
}

Script ReadScript(const std::filesystem::path& path) {
    // Only a file: a folder cannot be read, a pipe would be waited on, a
    // device such as /dev/zero never ends.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        // Anything else that exists (folder, pipe, device) is reported as no file; a path that
        // does not exist or cannot be examined is reported as unreadable.
        return UnusableScript(std::filesystem::exists(path, error) ? UnusableFile::NoFile : UnusableFile::Unreadable,
                              path.string());
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return UnusableScript(UnusableFile::Unreadable, path.string());
    return ReadScript(in, path.string());
}

Script ReadScript(std::istream& in, const std::string& name) {
    // A file that grows while it is read stops counting at the limit.
    std::string text(kLongestScript + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return UnusableScript(UnusableFile::Unreadable, name);
    // gcount keeps the bytes actually read; a short input sets eof and failbit, which are not
    // errors here.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLongestScript) return UnusableScript(UnusableFile::TooLong, name);
    return ParseScript(text);
}

Script UnusableScript(UnusableFile why, const std::string& path) {
    Script script;
    switch (why) {
        case UnusableFile::Unreadable: script.problems.push_back({0, "cannot read the script " + path}); break;
        case UnusableFile::NoFile: script.problems.push_back({0, "the script " + path + " is no file"}); break;
        case UnusableFile::TooLong:
            script.problems.push_back(
                {0, "the script " + path + " is longer than " + std::to_string(kLongestScript) + " bytes"});
            break;
    }
    return script;
}

std::string_view AnswerName(app::MessageResult answer) {
    for (const auto& [result, name] : kAnswerNames) {
        if (result == answer) return name;
    }
    return "unknown";
}

std::optional<app::MessageResult> AnswerFromName(std::string_view name) {
    for (const auto& [result, answerName] : kAnswerNames) {
        if (SameWord(name, answerName)) return result;
    }
    return std::nullopt;
}

std::string CommandName(int command) {
    for (const auto& [value, name] : kCommandNames) {
        if (value == command) return std::string(name);
    }
    // Commands outside the table print as their number, which CommandFromName reads back.
    return std::to_string(command);
}

std::string ControlName(ControlRef control) {
    std::string name = control.window == kFrameWindow ? "frame" : "page" + std::to_string(control.window);
    // The whole-window id gets no suffix, so ControlRef{2, 1005} reads "page2.1005" and page 2
    // itself reads "page2".
    if (control.id != kWholeWindow) name += "." + std::to_string(control.id);
    return name;
}

std::optional<ControlRef> ControlFromName(std::string_view name) {
    // The first dot splits window and id, so "page2.10.5" fails because "10.5" is not a number.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view window = name.substr(0, dot);
    const std::optional<int> id = ParseNumber(name.substr(dot + 1));
    if (!id || *id == kWholeWindow) return std::nullopt;
    if (SameWord(window, "frame")) return ControlRef{kFrameWindow, *id};
    constexpr std::string_view kPage = "page";
    // The prefix needs at least one character after it: "Page12.7" gives window 12, control 7,
    // while "page.7" is refused.
    if (window.size() <= kPage.size() || !SameWord(window.substr(0, kPage.size()), kPage)) return std::nullopt;
    const std::optional<int> page = ParseNumber(window.substr(kPage.size()));
    if (!page) return std::nullopt;
    return ControlRef{*page, *id};
}

}  // namespace ui::script
