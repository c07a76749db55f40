// machine run [--user[=NAME]] WINPATH [ARG...]: starts a program of the
// machine the way a user does, by its Windows path or through a shortcut,
// waits for it and ends with its exit code. With --user the program runs as
// the standard user (the machine's own unelevated, or account NAME), and so
// does everything it starts:
//   machine run "C:\Program Files (x86)\Quillon\Carpentix 7\Carpentix.exe" /Verbose
//   machine run "C:\Users\Public\Desktop\Carpentix 7.10p.lnk"
// A program runs in its own folder. A shortcut (".lnk", any letter case)
// starts its target with the shortcut's arguments followed by the ARGs, in
// the shortcut's working folder, or the target's own when it names none.
//
// Prints nothing of its own when the program ran. The exit code is the
// program's, of which the host passes on only the low 8 bits: a program
// ending with -10 shows as 246 in the shell, and one ending with 1 or 2
// looks like the tool's own failure or usage answer.
// Errors, one line "machine: run WINPATH: ..." on standard error, exit 1:
// the shortcut cannot be read or is no shortcut (with the reason), or the
// program cannot start (with the Windows error number).

#include <iostream>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/path.h"
#include "platform/posix/access_token.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tools/machine/commands.h"
#include "tools/machine/shortcut_file.h"

namespace machine_tool {

namespace {

constexpr const char* kUsage = "run [--user[=NAME]] WINPATH [ARG...]";

// What to start: the program, its whole command line, its current folder.
struct Launch {
    std::wstring program;
    std::wstring commandLine;
    std::wstring folder;
};

std::wstring FolderOf(const std::wstring& fullPath) {
    platform::PathElements elements = platform::SplitPath(fullPath);
    if (!elements.names.empty()) elements.names.pop_back();
    return platform::JoinElements(elements);
}

// The program always in quotes, so that a path with blanks stays one
// element; `given` is already command-line text (a shortcut's arguments);
// each of `extra` is quoted by the layer's own rule, the one its splitter
// undoes, so the program receives them exactly as typed.
std::wstring CommandLineOf(const std::wstring& program, const std::wstring& given, Args extra) {
    std::wstring line = L"\"" + program + L"\"";
    if (!given.empty()) line += L" " + given;
    for (const auto& argument : extra) {
        line += L" " + platform::QuoteArgument(platform::Utf8ToWide(argument));
    }
    return line;
}

std::optional<Launch> ProgramLaunch(const std::wstring& path, Args extra) {
    const std::wstring program = platform::GetFullPath(path);
    return Launch{program, CommandLineOf(program, L"", extra), FolderOf(program)};
}

std::optional<Launch> ShortcutLaunch(const std::wstring& path, Args extra, std::string& problem) {
    const auto link = ReadShortcutFile(path, problem);
    if (!link) return std::nullopt;
    const std::wstring program = platform::GetFullPath(link->target);
    const std::wstring folder = link->workingDirectory.empty() ? FolderOf(program) : link->workingDirectory;
    return Launch{program, CommandLineOf(program, link->arguments, extra), folder};
}

std::string ErrorText() { return "error " + std::to_string(platform::GetLastError()); }

// Starts the program and waits for its end; its 32-bit exit code, or
// nullopt with the problem.
std::optional<platform::DWORD> RunToEnd(const Launch& launch, std::string& problem) {
    platform::STARTUPINFOW startup;
    platform::PROCESS_INFORMATION info;
    if (!platform::CreateProcessW(launch.program.c_str(), launch.commandLine.c_str(), 0, launch.folder.c_str(),
                                  &startup, &info)) {
        problem = "cannot start: " + ErrorText();
        return std::nullopt;
    }
    const platform::UniqueHandle process(info.hProcess);
    const platform::UniqueHandle thread(info.hThread);
    if (platform::WaitForSingleObject(process.get(), platform::INFINITE) != platform::WAIT_OBJECT_0) {
        problem = "cannot wait for its end: " + ErrorText();
        return std::nullopt;
    }
    platform::DWORD exitCode = 0;
    if (!platform::GetExitCodeProcess(process.get(), &exitCode)) {
        problem = "cannot read its exit code: " + ErrorText();
        return std::nullopt;
    }
    return exitCode;
}

int Failed(const std::string& winpath, const std::string& problem) {
    std::cerr << "machine: run " << winpath << ": " << problem << "\n";
    return 1;
}

}  // namespace

int RunRun(Args args) {
    if (!args.empty() && (args[0] == "--user" || args[0].rfind("--user=", 0) == 0)) {
        // The tool itself becomes the user: it reads the shortcut and starts
        // the program with that user's rights, which the program inherits.
        platform::posix::security::LowerToStandardUser(args[0].size() > 7 ? args[0].substr(7) : "");
        args = args.subspan(1);
    }
    if (args.empty() || args[0].empty()) return Usage(kUsage);
    const std::wstring path = platform::Utf8ToWide(args[0]);
    const Args extra = args.subspan(1);
    const bool shortcut = IsShortcutPath(path);
    std::string problem;
    const auto launch = shortcut ? ShortcutLaunch(path, extra, problem) : ProgramLaunch(path, extra);
    if (!launch) return Failed(args[0], problem);
    const auto exitCode = RunToEnd(*launch, problem);
    if (!exitCode) {
        // The line names the shortcut; say which program it led to.
        return Failed(args[0], shortcut ? "target " + platform::WideToUtf8(launch->program) + ": " + problem : problem);
    }
    // main's value is cut to its low byte by the host: -10 shows as 246.
    return static_cast<int>(*exitCode);
}

}  // namespace machine_tool
