#include "ui/script/script.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <utility>

namespace ui::script {

namespace {

using app::MessageResult;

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

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<int> CommandFromName(std::string_view name) {
    for (const auto& [command, commandName] : kCommandNames) {
        if (SameWord(name, commandName)) return command;
    }
    return ParseNumber(name);
}

// One non-empty, non-comment line: the action word and its argument.
void ParseLine(std::string_view line, int number, Script& script) {
    std::size_t split = 0;
    while (split < line.size() && !IsBlank(line[split])) ++split;
    const std::string_view word = line.substr(0, split);
    const std::string_view argument = Trim(line.substr(split));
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
    } else {
        return problem("unknown action \"" + std::string(line) + "\"");
    }
    script.actions.push_back(std::move(action));
}

}  // namespace

Script ParseScript(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    Script script;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        ParseLine(line, number, script);
    }
    return script;
}

Script ReadScript(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Script script;
        script.problems.push_back({0, "cannot read the script " + path.string()});
        return script;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseScript(text);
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
    return std::to_string(command);
}

}  // namespace ui::script
