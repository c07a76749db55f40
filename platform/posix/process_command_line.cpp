// Windows command lines: splitting by the rules of CommandLineToArgvW, and
// the command line a process of this machine was started with.

#include <fstream>
#include <iterator>

#include "platform/posix/hostpath.h"
#include "platform/posix/process_internal.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace platform {

namespace posix {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The program name: up to the next quote when it starts with one, else up
// to the first character at or below the space; no backslash rules.
std::size_t ReadProgramName(std::wstring_view line, std::wstring& name) {
    std::size_t i = 0;
    if (!line.empty() && line[0] == L'"') {
        const std::size_t close = line.find(L'"', 1);
        name.assign(line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
        return close == std::wstring_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && line[i] > L' ') ++i;
    name.assign(line.substr(0, i));
    return i;
}

}  // namespace

std::vector<std::wstring> SplitArguments(std::wstring_view line) {
    std::vector<std::wstring> args;
    if (line.empty()) return args;
    std::wstring current;
    std::size_t i = ReadProgramName(line, current);
    args.push_back(current);

    current.clear();
    bool inArgument = false;
    bool quoted = false;
    while (i < line.size()) {
        const wchar_t c = line[i];
        if (IsBlank(c) && !quoted) {
            if (inArgument) args.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == L'\\') {
            std::size_t count = 0;
            while (i < line.size() && line[i] == L'\\') {
                ++count;
                ++i;
            }
            if (i < line.size() && line[i] == L'"') {
                // 2n backslashes and a quote: n backslashes, the quote acts;
                // 2n+1: n backslashes and a literal quote.
                current.append(count / 2, L'\\');
                if (count % 2 == 1) {
                    current += L'"';
                    ++i;
                }
            } else {
                current.append(count, L'\\');
            }
            continue;
        }
        if (c == L'"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                // A doubled quote inside quotes is one literal quote.
                current += L'"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument) args.push_back(current);
    return args;
}


namespace {

std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

// The command line given by the parent counts only when it still describes
// this process's arguments (a program started by the host from a child
// inherits the variable without being meant by it).
bool DescribesArguments(const std::wstring& commandLine, const std::vector<std::string>& args) {
    const auto split = SplitArguments(commandLine);
    if (split.size() != args.size() || split.empty()) return false;
    for (std::size_t i = 1; i < split.size(); ++i) {
        if (WideToUtf8(split[i]) != args[i]) return false;
    }
    return true;
}

std::wstring ComputeCommandLine() {
    const auto args = OwnArguments();
    if (const char* given = std::getenv(kCommandLineVariable); given != nullptr) {
        const std::wstring commandLine = Utf8ToWide(given);
        if (DescribesArguments(commandLine, args)) return commandLine;
    }
    std::wstring line;
    wchar_t self[1024];
    const DWORD length = GetModuleFileNameW(nullptr, self, 1024);
    line = QuoteArgument(length > 0 && length < 1024 ? std::wstring(self, length)
                                                     : (args.empty() ? std::wstring() : Utf8ToWide(args[0])));
    for (std::size_t i = 1; i < args.size(); ++i) line += L" " + QuoteArgument(Utf8ToWide(args[i]));
    return line;
}

}  // namespace

}  // namespace posix

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    if (commandLine.empty()) {
        // As the system does: an empty line names the running program.
        wchar_t self[1024];
        const DWORD length = GetModuleFileNameW(nullptr, self, 1024);
        return {std::wstring(self, length < 1024 ? length : 0)};
    }
    return posix::SplitArguments(commandLine);
}

const wchar_t* GetCommandLineW() {
    static const std::wstring line = posix::ComputeCommandLine();
    return line.c_str();
}

}  // namespace platform
