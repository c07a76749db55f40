// Backups lie in the user's temporary folder, which programs of the same
// user can rearrange, while the elevated run puts them back into protected
// places. A backup is closed to the user, proven to be the file the journal
// made before it is put back, and the file put back gets its own access
// list, never the backup's.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/access_rights.h"
#include "journal/change_journal.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/wine.h"

namespace {

// Wine keeps no descriptor with a file: it makes one from the file's Unix
// permission bits.
constexpr const char* kNoFileDescriptors =
    "a file's DACL is made from its Unix permission bits: the DACL set is not kept and nothing is inherited";

// Wine reads every file as archive, whatever attributes were set.
constexpr const char* kEveryFileIsArchive = "every file reads as archive, whatever was set";

using journal::CChangeJournal;
using journal::ChangeEntry;
using platform::DWORD;
using testing_support::DaclText;

// Full control for SYSTEM and Administrators, nothing inherited.
constexpr const char* kClosedList = "D:P(A;;FA;;;SY)(A;;FA;;;BA)";

constexpr const wchar_t* kProgram = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Carpentix.exe";

class BackupTrustTest : public testing_support::MachineTest {
protected:
    // An earlier installation's file, read-only, and the journal's backup of
    // it (moved or copied away) with the new version written in its place.
    const ChangeEntry& ReplaceEarlierFile(bool copy) {
        writeFile(kProgram, "earlier");
        EXPECT_TRUE(platform::SetFileAttributesW(kProgram, platform::FILE_ATTRIBUTE_READONLY));
        journal.RecordFile(kProgram, 1, copy);
        WriteNewVersion();
        return journal.entries().back();
    }

    void WriteNewVersion() {
        platform::SetFileAttributesW(kProgram, platform::FILE_ATTRIBUTE_NORMAL);
        writeFile(kProgram, "new version");
        journal.Commit(true);
    }

    bool Exists(const std::wstring& path) const { return std::filesystem::exists(host(path)); }

    CChangeJournal journal;
};

// --- Access lists ---

class BackupModeTest : public BackupTrustTest, public testing::WithParamInterface<bool> {};

TEST_P(BackupModeTest, BackupIsClosedToTheUser) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    const ChangeEntry& entry = ReplaceEarlierFile(GetParam());
    ASSERT_FALSE(entry.backupPath.empty());
    ASSERT_TRUE(entry.backupIdentity.has_value());
    EXPECT_EQ(DaclText(entry.backupPath), kClosedList);
    EXPECT_EQ(readFile(entry.backupPath), "earlier");
}

INSTANTIATE_TEST_SUITE_P(Modes, BackupModeTest, testing::Values(false, true),
                         [](const auto& test) { return std::string(test.param ? "copy" : "move"); });

struct ListCase {
    const char* name;
    bool copy;
    bool granted;  // an explicit entry for Users beside the inherited ones
};

class RestoredListTest : public BackupTrustTest, public testing::WithParamInterface<ListCase> {};

TEST_P(RestoredListTest, RollbackGivesTheFileTheListItHad) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    writeFile(kProgram, "earlier");
    if (GetParam().granted) {
        ASSERT_TRUE(app::GrantUsersAccess(kProgram, app::kUserDataFileAccess, 0));
    }
    const std::string list = DaclText(kProgram);
    const auto before = testing_support::TakeSnapshot();

    journal.RecordFile(kProgram, 3, GetParam().copy);
    ASSERT_EQ(DaclText(journal.entries().back().backupPath), kClosedList);
    WriteNewVersion();
    journal.Rollback();

    EXPECT_EQ(DaclText(kProgram), list);
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

INSTANTIATE_TEST_SUITE_P(Lists, RestoredListTest,
                         testing::Values(ListCase{"move_inherited", false, false},
                                         ListCase{"move_granted", false, true},
                                         ListCase{"copy_inherited", true, false},
                                         ListCase{"copy_granted", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Identity ---

enum class Swap { RenamedAndReplaced, ReplacedByALink, Removed };

struct SwapCase {
    const char* name;
    bool copy;
    Swap swap;
};

class SwappedBackupTest : public BackupTrustTest, public testing::WithParamInterface<SwapCase> {};

// What the user put at the backup's name never reaches the program's
// folder; the new file stays, because the earlier one cannot be put back,
// and the earlier one stays wherever the swap left it.
TEST_P(SwappedBackupTest, IsNotPutBack) {
    const std::wstring backup = ReplaceEarlierFile(GetParam().copy).backupPath;
    ASSERT_FALSE(backup.empty());
    const std::wstring keptAway = backup + L".kept";
    const std::wstring foreign = backup + L".foreign";
    ASSERT_TRUE(platform::MoveFileW(backup.c_str(), keptAway.c_str()));
    writeFile(foreign, "foreign");
    switch (GetParam().swap) {
    case Swap::RenamedAndReplaced: ASSERT_TRUE(platform::MoveFileW(foreign.c_str(), backup.c_str())); break;
    case Swap::ReplacedByALink: {
        std::error_code ec;
        std::filesystem::create_symlink(host(foreign), host(backup), ec);
        // The C++ library of the Windows build makes no symbolic links.
        if (ec == std::errc::function_not_supported) GTEST_SKIP() << "no symbolic links: " << ec.message();
        ASSERT_FALSE(ec) << ec.message();
        break;
    }
    case Swap::Removed: break;
    }

    journal.Rollback();

    EXPECT_EQ(readFile(kProgram), "new version");
    EXPECT_EQ(readFile(keptAway), "earlier");
    if (GetParam().swap == Swap::Removed) {
        EXPECT_FALSE(Exists(backup));
    } else {
        EXPECT_EQ(readFile(backup), "foreign");
    }
    EXPECT_TRUE(journal.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedBackupTest,
    testing::Values(SwapCase{"move_renamed_and_replaced", false, Swap::RenamedAndReplaced},
                    SwapCase{"move_replaced_by_a_link", false, Swap::ReplacedByALink},
                    SwapCase{"move_removed", false, Swap::Removed},
                    SwapCase{"copy_renamed_and_replaced", true, Swap::RenamedAndReplaced},
                    SwapCase{"copy_replaced_by_a_link", true, Swap::ReplacedByALink}),
    [](const auto& test) { return std::string(test.param.name); });

// A hard link gives a second name to the very same file: that is no swap,
// and the backup goes back.
// Committing the run deletes the backups it made, and only those: a file
// the user put at a backup's name stays.
TEST_F(BackupTrustTest, WritingTheLogDeletesOnlyTheBackupsTheJournalMade) {
    const std::wstring swapped = ReplaceEarlierFile(false).backupPath;
    const std::wstring core = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\core.dll";
    writeFile(core, "earlier core");
    journal.RecordFile(core, 0, false);
    const std::wstring kept = journal.entries().back().backupPath;
    journal.Commit(true);
    ASSERT_FALSE(swapped.empty());
    ASSERT_FALSE(kept.empty());
    ASSERT_TRUE(platform::MoveFileW(swapped.c_str(), (swapped + L".kept").c_str()));
    writeFile(swapped, "the user's own file");

    ASSERT_TRUE(journal.WriteLog(L"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Uninstall.ulog",
                                 L"C:\\Program Files (x86)\\Quillon\\Carpentix 7", L""));

    EXPECT_EQ(readFile(swapped), "the user's own file");
    EXPECT_FALSE(Exists(kept));
}

TEST_F(BackupTrustTest, ASecondNameOfTheBackupDoesNotStopTheRollback) {
    SKIP_UNDER_WINE(kEveryFileIsArchive);
    const std::wstring backup = ReplaceEarlierFile(false).backupPath;
    ASSERT_TRUE(linkFile(backup, backup + L".second"));
    journal.Rollback();
    EXPECT_EQ(readFile(kProgram), "earlier");
    EXPECT_EQ(platform::GetFileAttributesW(kProgram), platform::FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(Exists(backup));
}

// --- Moves between volumes ---

struct VolumeCase {
    const char* name;
    bool atBackup;  // the move away crosses volumes; otherwise the move back
};

class AcrossVolumesTest : public BackupTrustTest, public testing::WithParamInterface<VolumeCase> {};

// A rename cannot cross volumes: the file is copied instead, into the
// closed reserved file on the way out, through the proven handle on the
// way back, and rollback still leaves the machine as it was.
TEST_P(AcrossVolumesTest, BackupAndRollbackStillWork) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    writeFile(kProgram, "earlier");
    ASSERT_TRUE(platform::SetFileAttributesW(kProgram, platform::FILE_ATTRIBUTE_READONLY));
    const auto before = testing_support::TakeSnapshot();
    if (GetParam().atBackup) {
        platform::faults::Add({platform::faults::Operation::FileMove, 1, platform::ERROR_NOT_SAME_DEVICE, kProgram});
    }
    journal.RecordFile(kProgram, 1, false);
    platform::faults::Clear();
    const ChangeEntry& entry = journal.entries().back();
    ASSERT_FALSE(entry.backupPath.empty());
    EXPECT_FALSE(Exists(kProgram));
    EXPECT_EQ(readFile(entry.backupPath), "earlier");
    EXPECT_EQ(DaclText(entry.backupPath), kClosedList);
    WriteNewVersion();

    if (!GetParam().atBackup) {
        platform::faults::Add(
            {platform::faults::Operation::FileMove, 1, platform::ERROR_NOT_SAME_DEVICE, entry.backupPath});
    }
    journal.Rollback();
    platform::faults::Clear();
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

INSTANTIATE_TEST_SUITE_P(Moves, AcrossVolumesTest,
                         testing::Values(VolumeCase{"away", true}, VolumeCase{"back", false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
