// machine run from the shell: a program of the machine started by its path
// or through a shortcut, with its arguments, its current folder and its exit
// code passed on, and the answers to what cannot be started. The program is
// the test child (tests/support/child), copied onto the machine where the
// product's main program would be.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::BuildDirectory;
using testing_support::ProgramResult;
using testing_support::RunProgram;

// Folder the child is copied into; it is also the current folder expected when the program runs by
// path, or through a shortcut that has no working folder.
const std::wstring kFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
const std::wstring kProgram = kFolder + L"\\Carpentix.exe";
// Paths reach the tool on its command line as UTF-8.
const std::string kProgramUtf8 = platform::WideToUtf8(kProgram);

std::string ChildBytes() {
    // When the child is not built, the stream fails and the result is an empty string, which SetUp
    // turns into a failed assertion.
    std::ifstream in(BuildDirectory() / "tests" / "test_child.exe", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MachineRunTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        const std::string child = ChildBytes();
        ASSERT_FALSE(child.empty()) << "test_child.exe is not built";
        // Every test starts with the child present at kProgram; the child's first argument chooses
        // what it does.
        writeProgram(kProgram, child);
    }

    ProgramResult run(const std::vector<std::string>& args) {
        std::vector<std::string> all{"run"};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(BuildDirectory() / "tools" / "machine", all);
    }

    void saveShortcut(const std::wstring& path, const std::wstring& arguments, const std::wstring& workingFolder,
                      const std::wstring& target = kProgram) {
        platform::ShellLinkData data;
        data.target = target;
        data.arguments = arguments;
        data.workingDirectory = workingFolder;
        // WriteShellLink yields the shortcut's bytes or nothing. The bytes are then written as a
        // file on the machine, so the tool reads them like any saved shortcut.
        const auto bytes = platform::WriteShellLink(data);
        ASSERT_TRUE(bytes.has_value());
        writeFile(path, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }

    // The command line the child recorded, split the way the child's own
    // arguments were.
    std::vector<std::wstring> recordedArguments(const std::wstring& file) const {
        // The child records its command line as UTF-8, so the text is widened before it is split.
        return platform::SplitCommandLine(platform::Utf8ToWide(readFile(file)));
    }
};

TEST_F(MachineRunTest, AProgramByPathGetsItsArgumentsAsGivenAndRunsInItsOwnFolder) {
    // The arguments include quotes, a trailing backslash, a tab and an empty string. Each must
    // survive being quoted into one command line and come back unchanged.
    const auto line = run({kProgramUtf8, "print-command-line", "C:\\line.txt", "two words", "say \"hi\"",
                           "C:\\ends in\\", "tab\there", ""});
    EXPECT_EQ(line.exitCode, 0) << line.err;
    EXPECT_EQ(line.out, "");
    EXPECT_EQ(line.err, "");
    // The first recorded element is the program's own path, spelled as kProgram, ahead of the
    // arguments.
    EXPECT_EQ(recordedArguments(L"C:\\line.txt"),
              (std::vector<std::wstring>{kProgram, L"print-command-line", L"C:\\line.txt", L"two words",
                                         L"say \"hi\"", L"C:\\ends in\\", L"tab\there", L""}));

    // Any letter case and either separator find the program.
    const auto cwd = run({"c:/program files (x86)/quillon/carpentix 7/CARPENTIX.EXE", "write-cwd", "C:\\cwd.txt"});
    EXPECT_EQ(cwd.exitCode, 0) << cwd.err;
    // Running by path makes the program's own folder the current folder, not the folder the tool
    // ran in.
    EXPECT_EQ(readFile(L"C:\\cwd.txt"), platform::WideToUtf8(kFolder));
}

TEST_F(MachineRunTest, TheProgramsExitCodeIsTheToolsAsFarAsTheHostCarriesIt) {
    const struct {
        const char* code;
        int shown;
    } cases[] = {{"0", 0}, {"7", 7}, {"-10", 246}};
    for (const auto& c : cases) {
        const auto result = run({kProgramUtf8, "exit", c.code});
        EXPECT_EQ(result.exitCode, c.shown) << c.code << ": " << result.err;
        EXPECT_EQ(result.out + result.err, "") << c.code;
    }
}

TEST_F(MachineRunTest, AShortcutStartsItsTargetWithItsArgumentsThenTheGivenOnes) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Work"));
    // The shortcut's own arguments contain a quoted "a b", which must stay one argument.
    saveShortcut(L"C:\\Users\\Public\\Desktop\\Carpentix 7.10p.lnk", L"print-command-line C:\\line.txt \"a b\"",
                 L"C:\\Work");

    const auto result = run({"C:\\Users\\Public\\Desktop\\Carpentix 7.10p.lnk", "x y", "z"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    // The target, not the shortcut, is the first element. The shortcut's arguments come before
    // those given to the tool, and "x y" stays one argument.
    EXPECT_EQ(recordedArguments(L"C:\\line.txt"),
              (std::vector<std::wstring>{kProgram, L"print-command-line", L"C:\\line.txt", L"a b", L"x y", L"z"}));
}

TEST_F(MachineRunTest, AShortcutRunsInItsWorkingFolderOrElseInItsTargetsFolder) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Work"));
    // An empty working folder falls back to the target's folder. The second link's upper-case .LNK
    // extension must still be recognised as a shortcut.
    const struct {
        const wchar_t* link;
        const wchar_t* workingFolder;
        std::wstring expected;
    } cases[] = {
        {L"C:\\Users\\Public\\Desktop\\In work.lnk", L"C:\\Work", L"C:\\Work"},
        {L"C:\\Users\\Public\\Desktop\\In its own.LNK", L"", kFolder},
    };
    for (const auto& c : cases) {
        // Both cases write C:\cwd.txt, and each run overwrites it before it is read.
        saveShortcut(c.link, L"write-cwd C:\\cwd.txt", c.workingFolder);
        const auto result = run({platform::WideToUtf8(c.link)});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(readFile(L"C:\\cwd.txt"), platform::WideToUtf8(c.expected)) << platform::WideToUtf8(c.link);
    }
}

TEST_F(MachineRunTest, WhatCannotBeStartedIsOneLineAndExitOne) {
    writeFile(L"C:\\Links\\text.lnk", "just some text, not a shortcut");
    // The shortcut itself is valid, but its target's folder does not exist.
    saveShortcut(L"C:\\Links\\Broken.lnk", L"", L"", L"C:\\Gone\\Carpentix.exe");
    // Error 2 is the system's file-not-found and 3 its path-not-found. A missing program in an
    // existing folder gives 2, and one in a missing folder gives 3. A broken shortcut reports its
    // target's error after the target path.
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {platform::WideToUtf8(kFolder + L"\\Missing.exe"), "cannot start: error 2"},
        {"C:\\Nowhere\\Carpentix.exe", "cannot start: error 3"},
        {"C:\\Links\\missing.lnk", "cannot read the file: error 2"},
        {"C:\\Links\\text.lnk", "not a shortcut: header size"},
        {"C:\\Links\\Broken.lnk", "target C:\\Gone\\Carpentix.exe: cannot start: error 3"},
    };
    for (const auto& c : cases) {
        // An extra argument follows each path, so the errors are checked when arguments come after
        // the program.
        const auto result = run({c.path, "extra"});
        EXPECT_EQ(result.exitCode, 1) << c.path;
        EXPECT_EQ(result.out, "") << c.path;
        // rfind at position 0 tests for a prefix: every message starts with "machine: run", the
        // path exactly as given, and a colon.
        EXPECT_EQ(result.err.rfind("machine: run " + c.path + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.path << ": " << result.err;
        // The only newline is the last character, so each message is exactly one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

TEST_F(MachineRunTest, WithoutAProgramItPrintsItsUsage) {
    // An empty string as the path counts the same as no program.
    for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        const auto result = run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: machine run [--user[=NAME]] WINPATH [ARG...]"), std::string::npos)
            << result.err;
    }
}

}  // namespace
