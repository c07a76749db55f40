// machine access and machine as-user: a path's effective rights from the
// shell, what the standard user can change below a folder, and single file
// operations made with exactly that user's rights.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::BuildDirectory;
using testing_support::ProgramResult;
using testing_support::RunProgram;

class MachineAccessTest : public testing_support::MachineTest {
protected:
    ProgramResult machine(const std::vector<std::string>& args) {
        return RunProgram(BuildDirectory() / "tools" / "machine", args);
    }
    std::string profile() const { return "C:\\Users\\" + *setting("user.name"); }
};

TEST_F(MachineAccessTest, PrintsWhatEachTokenMayDoAndTheOwner) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Case> cases{
        {{"access", "C:\\Program Files (x86)"}, "read\nexecute\nowner: NT SERVICE\\TrustedInstaller\n"},
        {{"access", "--admin", "C:\\Program Files (x86)"},
         "read\nexecute\ndelete\nrename\ncreate-file\ncreate-folder\nowner: NT SERVICE\\TrustedInstaller\n"},
        {{"access", "--user", "C:\\Windows\\Temp"}, "execute\ncreate-file\ncreate-folder\nowner: NT AUTHORITY\\SYSTEM\n"},
        {{"access", profile() + "\\AppData\\Local\\Temp"},
         "read\nexecute\ndelete\nrename\nwrite-dac\nwrite-owner\ncreate-file\ncreate-folder\nowner: " +
             *setting("user.name") + "\n"},
        {{"access", "--user=second", profile()}, "owner: " + *setting("user.name") + "\n"},
    };
    for (const auto& c : cases) {
        const auto result = machine(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.out) << c.args.back();
    }
    const auto file = machine({"as-user", "write", profile() + "\\Documents\\note.txt", "hello"});
    ASSERT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(machine({"access", profile() + "\\Documents\\note.txt"}).out,
              "read\nwrite\nappend\nexecute\ndelete\nrename\nwrite-dac\nwrite-owner\nowner: " + *setting("user.name") +
                  "\n");
}

TEST_F(MachineAccessTest, AMissingPathAMachineMadeEarlierAndWrongArguments) {
    const auto missing = machine({"access", "C:\\nothing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no such file or folder"), std::string::npos) << missing.err;
    EXPECT_EQ(machine({"access"}).exitCode, 2);
    EXPECT_EQ(machine({"access", "--admin", "--writable-by-user", "C:\\"}).exitCode, 2);

    // A machine made before the default lists: Users could change everything.
    ASSERT_TRUE(testing_support::GiveUsersFullControl(
        L"C:\\Program Files (x86)", platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE, true));
    std::filesystem::remove(machineDirectory() / "access-model");
    const auto earlier = machine({"access", "C:\\"});
    EXPECT_EQ(earlier.exitCode, 3);
    EXPECT_NE(earlier.err.find("machine init --reset-acls"), std::string::npos) << earlier.err;
    EXPECT_EQ(machine({"as-user", "mkdir", "C:\\Program Files (x86)\\Planted"}).exitCode, 0);
    // The reset gives the system folders their default lists again.
    ASSERT_EQ(machine({"init", "--reset-acls"}).exitCode, 0);
    EXPECT_EQ(machine({"access", "C:\\"}).exitCode, 0);
    EXPECT_EQ(machine({"as-user", "mkdir", "C:\\Program Files (x86)\\Again"}).exitCode, 1);
}

TEST_F(MachineAccessTest, WritableByUserListsWhatTheUserCanChangeOrMoveAway) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Program Files (x86)\\Quillon"));
    writeFile(L"C:\\Program Files (x86)\\Quillon\\app.exe", "program");
    const auto protectedFolder = machine({"access", "--writable-by-user", "C:\\Program Files (x86)\\Quillon"});
    ASSERT_EQ(protectedFolder.exitCode, 0) << protectedFolder.err;
    EXPECT_EQ(protectedFolder.out, "");

    // In the user's temp, even a folder the administrator made and locked
    // goes with its folder, and everything inside it.
    const std::string work = profile() + "\\AppData\\Local\\Temp\\work";
    ASSERT_TRUE(platform::CreateDirectoryW(platform::Utf8ToWide(work).c_str()));
    writeFile(platform::Utf8ToWide(work + "\\setup.dll"), "library");
    const auto temp = machine({"access", "--writable-by-user", work});
    ASSERT_EQ(temp.exitCode, 0) << temp.err;
    EXPECT_EQ(temp.out, work + "\n" + work + "\\setup.dll\n");
}

TEST_F(MachineAccessTest, AsUserActsWithTheUsersRightsOnly) {
    const std::string temp = profile() + "\\AppData\\Local\\Temp";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const std::vector<Case> cases{
        {{"as-user", "mkdir", temp + "\\work"}, 0},
        {{"as-user", "write", temp + "\\work\\a.txt", "text"}, 0},
        {{"as-user", "copy", temp + "\\work\\a.txt", temp + "\\work\\b.txt"}, 0},
        {{"as-user", "rename", temp + "\\work", temp + "\\moved"}, 0},
        {{"as-user", "delete", temp + "\\moved\\b.txt"}, 0},
        {{"as-user", "mkdir", "C:\\Windows\\SysWOW64\\Planted"}, 1},
        {{"as-user", "write", "C:\\Program Files (x86)\\planted.dll", "x"}, 1},
        {{"as-user", "copy", temp + "\\moved\\a.txt", "C:\\Users\\Public\\Desktop\\a.lnk"}, 1},
        {{"as-user", "--user=second", "write", temp + "\\moved\\c.txt", "x"}, 1},
        // A junction in the user's own folder; the layer then refuses to follow it.
        {{"as-user", "mkdir", temp + "\\link"}, 0},
        {{"as-user", "junction", temp + "\\link", "C:\\Windows\\SysWOW64"}, 0},
        {{"as-user", "write", temp + "\\link\\x.dll", "x"}, 1},
        // A second name only for a file whose attributes the user may write.
        {{"as-user", "hardlink", temp + "\\second.txt", temp + "\\moved\\a.txt"}, 0},
        {{"as-user", "hardlink", "C:\\Tools.txt", temp + "\\moved\\a.txt"}, 1},
        {{"as-user", "frobnicate", temp}, 2},
    };
    writeFile(L"C:\\Windows\\SysWOW64\\system.dll", "system");
    for (const auto& c : cases) {
        const auto result = machine(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args[1] << " " << c.args.back() << ": " << result.err;
    }
    EXPECT_EQ(machine({"as-user", "hardlink", temp + "\\sys.dll", "C:\\Windows\\SysWOW64\\system.dll"}).err,
              "machine: as-user hardlink: error 5\n");
    EXPECT_EQ(readFile(platform::Utf8ToWide(temp + "\\second.txt")), "text");
}

}  // namespace
