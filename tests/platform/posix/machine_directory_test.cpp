// The machine directory: chosen only from the user's own folders, created
// for the user alone, and refused when anyone else could have prepared it.

#include "platform/posix/machine_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::kMachineUnusableExitCode;

// The same prefix goes to Make in SetUp and to Remove in TearDown, so each test gets a fresh base
// folder that is removed afterwards.
constexpr const char* kFolderPrefix = "carpentix-machine-dir";

class MachineDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The "threadsafe" style runs each death test's child by re-executing the test binary,
        // rather than continuing a plain fork of this possibly threaded process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        base_ = testing_support::TestFolder::Make(kFolderPrefix);
        ASSERT_FALSE(base_.empty());
    }
    void TearDown() override { testing_support::TestFolder::Remove(kFolderPrefix, base_); }

    fs::path base_;
};

// The environment changes inside EXPECT_EXIT happen only in the death-test child, so they leave
// this process untouched. std::exit(0) makes a ChooseMachineDirectory that returns count as a
// failure. TMPDIR points at base_ so that the check below can show that no fallback directory was
// made in the temporary folder.
TEST_F(MachineDirectoryTest, WithoutAnyOfTheUsersFoldersTheProgramStops) {
    EXPECT_EXIT(
        {
            ::unsetenv("INSTALLER_MACHINE");
            ::unsetenv("XDG_DATA_HOME");
            ::unsetenv("HOME");
            ::setenv("TMPDIR", base_.c_str(), 1);
            platform::posix::ChooseMachineDirectory();
            std::exit(0);
        },
        ::testing::ExitedWithCode(kMachineUnusableExitCode), "machine: no machine directory");
    EXPECT_FALSE(fs::exists(base_ / "carpentix-machine"));
}

// The three sources are tried in order. INSTALLER_MACHINE is used as it stands. Without it,
// XDG_DATA_HOME gets "carpentix-machine" appended. Without that, HOME gets
// ".local/share/carpentix-machine" appended. Each step unsets the source above it.
TEST_F(MachineDirectoryTest, TheUsersFoldersAreTakenInOrder) {
    ::setenv("INSTALLER_MACHINE", (base_ / "named").c_str(), 1);
    EXPECT_EQ(platform::posix::ChooseMachineDirectory(), base_ / "named");
    ::unsetenv("INSTALLER_MACHINE");
    // These changes run in this test process itself, so HOME is saved here and set back at the
    // end.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    ::setenv("XDG_DATA_HOME", (base_ / "data").c_str(), 1);
    EXPECT_EQ(platform::posix::ChooseMachineDirectory(), base_ / "data" / "carpentix-machine");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", (base_ / "home").c_str(), 1);
    EXPECT_EQ(platform::posix::ChooseMachineDirectory(), base_ / "home" / ".local" / "share" / "carpentix-machine");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(MachineDirectoryTest, ANewDirectoryIsTheUsersAlone) {
    const fs::path machine = base_ / "parent" / "machine";
    // Both "parent" and "machine" are missing beforehand, so this call has to create the whole
    // path.
    platform::posix::SecureMachineDirectory(machine);
    struct stat st {};
    ASSERT_EQ(::stat(machine.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so any of those bits would also
    // fail the 0700 check.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(MachineDirectoryTest, ADirectoryOthersCanWriteIsRefused) {
    const fs::path machine = base_ / "machine";
    fs::create_directory(machine);
    ::chmod(machine.c_str(), 0777);
    EXPECT_EXIT(platform::posix::SecureMachineDirectory(machine),
                ::testing::ExitedWithCode(kMachineUnusableExitCode), "can be written by others \\(mode 0777\\)");
}

TEST_F(MachineDirectoryTest, ADirectoryAnotherUserOwnsIsRefused) {
    const fs::path machine = base_ / "machine";
    fs::create_directory(machine);
    ::chmod(machine.c_str(), 0700);
    // Only a privileged process can chown to uid 65534; for anyone else the test is skipped.
    if (::chown(machine.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only root can give a folder to another user";
    EXPECT_EXIT(platform::posix::SecureMachineDirectory(machine),
                ::testing::ExitedWithCode(kMachineUnusableExitCode), "belongs to another user \\(uid 65534\\)");
}

TEST_F(MachineDirectoryTest, ALinkToAnotherUsersDirectoryIsRefused) {
    const fs::path other = base_ / "other";
    fs::create_directory(other);
    ::chmod(other.c_str(), 0700);
    if (::chown(other.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only root can give a folder to another user";
    // The link itself belongs to the current user, so the refusal shows that the owner of the
    // link's target is what gets checked.
    fs::create_directory_symlink(other, base_ / "machine");
    EXPECT_EXIT(platform::posix::SecureMachineDirectory(base_ / "machine"),
                ::testing::ExitedWithCode(kMachineUnusableExitCode), "belongs to another user");
}

}  // namespace
