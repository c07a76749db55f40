// The machine's settings and layout: defaults, validation, persistence and
// visibility to other processes.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/machine.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace posix = platform::posix;
using testing_support::MachineTest;

class MachineSettingsTest : public MachineTest {};

TEST_F(MachineSettingsTest, NewMachineHasDefaultLayoutAndEverySetting) {
    EXPECT_TRUE(fs::is_directory(machineDirectory() / "drive_c"));
    EXPECT_TRUE(fs::is_regular_file(machineDirectory() / "settings.conf"));
    for (const char* folder : {"Program Files (x86)", "ProgramData", "Windows/SysWOW64", "Users/Public/Desktop",
                               "Users/Public/Documents", "Program Files (x86)/Common Files"}) {
        EXPECT_TRUE(fs::is_directory(machineDirectory() / "drive_c" / folder)) << folder;
    }
    for (const auto& info : posix::KnownSettings()) {
        const auto value = posix::GetSetting(info.name);
        ASSERT_TRUE(value.has_value()) << info.name;
        // Only the list of hidden system functions is empty on a new machine.
        if (info.name != "system.missing-exports") {
            EXPECT_FALSE(value->empty()) << info.name;
        }
    }
    EXPECT_EQ(posix::GetSetting("token.administrator"), "yes");
    EXPECT_EQ(posix::GetSetting("folder.program_files"), "C:\\Program Files (x86)");
}

// `accepted` is the result SetSetting is expected to return for this name and value.
struct SetCase {
    const char* name;
    const char* value;
    bool accepted;
};

class SettingValidationTest : public MachineTest, public ::testing::WithParamInterface<SetCase> {};

// An accepted value must read back exactly as written, so "1031" stays decimal text. A refused one
// must explain itself through `why` and leave the earlier value, or its absence, in place.
TEST_P(SettingValidationTest, AcceptsOnlyValuesOfTheSettingsKind) {
    const SetCase& c = GetParam();
    const auto before = posix::GetSetting(c.name);
    std::string why;
    EXPECT_EQ(posix::SetSetting(c.name, c.value, &why), c.accepted) << why;
    if (c.accepted) {
        EXPECT_EQ(posix::GetSetting(c.name), c.value);
    } else {
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(posix::GetSetting(c.name), before);
    }
}

// The cases cover each kind of setting. The language ID takes hex or decimal but not a name, a
// yes/no flag rejects "maybe", the comctl32 version takes "5.82" but not "6", and a folder needs a
// drive-rooted path or "none". An unknown name is always refused.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingValidationTest,
    ::testing::Values(SetCase{"user.langid", "0x0407", true}, SetCase{"user.langid", "1031", true},
                      SetCase{"user.langid", "German", false}, SetCase{"token.elevated", "no", true},
                      SetCase{"token.elevated", "maybe", false}, SetCase{"cpu.sse2", "host", true},
                      SetCase{"comctl32.version", "5.82", true}, SetCase{"comctl32.version", "6", false},
                      SetCase{"folder.common_programs", "none", true},
                      SetCase{"folder.program_files", "D:\\Apps", true},
                      SetCase{"folder.program_files", "relative\\path", false},
                      SetCase{"no.such.setting", "1", false}));

// A folder on drive D: maps to drive_d under the machine directory, and the setting creates both
// the drive directory and the folder itself.
TEST_F(MachineSettingsTest, FolderSettingCreatesTheFolderAndItsDrive) {
    ASSERT_TRUE(posix::SetSetting("folder.program_files", "D:\\Apps"));
    EXPECT_TRUE(fs::is_directory(machineDirectory() / "drive_d" / "Apps"));
}

TEST_F(MachineSettingsTest, ChangeIsSeenByAnotherProcessAndSurvivesReopening) {
    // The child uses _exit, so it leaves without running the test framework's exit handlers. Only
    // its exit code reports whether the write worked.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes; the parent must see it without any restart.
        _exit(posix::SetSetting("user.name", "Ana") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(posix::GetSetting("user.name"), "Ana");

    // UseMachine on the same directory makes the value come back from settings.conf, which shows
    // it was stored on disk.
    posix::UseMachine(machineDirectory());
    EXPECT_EQ(posix::GetSetting("user.name"), "Ana");
}

TEST_F(MachineSettingsTest, ExistingMachineIsNotReinitialised) {
    ASSERT_TRUE(posix::SetSetting("temp", "none"));
    // Reopening and then calling EnsureMachine must keep the changed "temp" value rather than
    // write the defaults again.
    posix::UseMachine(machineDirectory());
    posix::EnsureMachine();
    EXPECT_EQ(posix::GetSetting("temp"), "none");
}

TEST_F(MachineSettingsTest, HandEditedFileIsReadWithCommentsAndBlanks) {
    {
        // Appending leaves the existing settings in place. The added text mixes a blank line, a
        // comment, a line padded with spaces around its name, "=" and value, and a line that is
        // not a setting; none of these may stop the hex value from being read.
        std::ofstream out(machineDirectory() / "settings.conf", std::ios::app);
        out << "\n# a comment\n   user.lcid   =   0x0C0A  \nnot a setting line\n";
    }
    EXPECT_EQ(posix::SettingNumber("user.lcid"), 0x0C0Au);
}

}  // namespace
