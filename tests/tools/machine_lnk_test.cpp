// machine lnk from the shell: a shortcut's target and working folder, and
// its answer to files that are missing or are not shortcuts.

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/shell_link.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::BuildDirectory;
using testing_support::RunProgram;

class MachineLnkTest : public testing_support::MachineTest {
protected:
    testing_support::ProgramResult lnk(const std::vector<std::string>& args) {
        std::vector<std::string> all{"lnk"};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(BuildDirectory() / "tools" / "machine", all);
    }
};

TEST_F(MachineLnkTest, PrintsTheTargetAndWorkingFolderOfAShortcut) {
    const std::wstring folder = L"C:\\Programme\\\u00DCbersicht 7";
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Links"));
    platform::ShellLink link;
    ASSERT_EQ(link.SetPath((folder + L"\\Carpentix.exe").c_str()), platform::S_OK);
    ASSERT_EQ(link.SetWorkingDirectory(folder.c_str()), platform::S_OK);
    ASSERT_EQ(link.Save(L"C:\\Links\\Carpentix 7.10p.lnk"), platform::S_OK);

    // The path uses other letter case and forward slashes, yet it must still find the shortcut
    // saved just above.
    const auto result = lnk({"c:/links/CARPENTIX 7.10p.lnk"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "target: C:\\Programme\\\xC3\x9C" "bersicht 7\\Carpentix.exe\n"
                          "workdir: C:\\Programme\\\xC3\x9C" "bersicht 7\n");
}

TEST_F(MachineLnkTest, AMissingFileOrOneThatIsNoShortcutIsReportedWithExitOne) {
    // A .lnk name alone does not make a shortcut: the tool rejects this file by its header size.
    writeFile(L"C:\\Links\\text.lnk", "just some text, not a shortcut");
    const struct {
        const char* path;
        const char* says;
    } cases[] = {
        {"C:\\Links\\missing.lnk", "cannot read the file"},
        {"C:\\Links\\text.lnk", "not a shortcut: header size"},
        {"C:\\Links", "cannot read the file"},
    };
    // A folder gives the same read error as a missing file. Each failure leaves standard output
    // empty and exits 1.
    for (const auto& c : cases) {
        const auto result = lnk({c.path});
        EXPECT_EQ(result.exitCode, 1) << c.path;
        EXPECT_EQ(result.out, "") << c.path;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.path << ": " << result.err;
    }
    // With no path at all, the tool prints its usage and exits 2, which keeps it apart from the
    // exit 1 of a file it cannot handle.
    const auto usage = lnk({});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("usage: machine lnk WINPATH"), std::string::npos);
}

}  // namespace
