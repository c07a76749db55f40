// Recording changes with their backups, committing entries, and rolling a
// run back to exactly what was there before.

#include "journal/change_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/wine.h"

namespace {

using journal::CChangeJournal;
using journal::ChangeEntry;
using platform::DWORD;
using platform::FILE_ATTRIBUTE_ARCHIVE;
using platform::FILE_ATTRIBUTE_HIDDEN;
using platform::FILE_ATTRIBUTE_NORMAL;
using platform::FILE_ATTRIBUTE_READONLY;

// Each test gets a fresh journal beside the MachineTest base's file helpers and snapshots.
class JournalTest : public testing_support::MachineTest {
protected:
    static DWORD Attributes(const std::wstring& path) { return platform::GetFileAttributesW(path.c_str()); }

    // A file with content and attributes, as an earlier installation left it.
    void Place(const std::wstring& path, const std::string& content, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
        // The file is written first because attributes can only be set on a file that exists.
        writeFile(path, content);
        // A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_TRUE(platform::SetFileAttributesW(path.c_str(), attributes));
    }

    bool Exists(const std::wstring& path) const { return std::filesystem::exists(host(path)); }

    // Where the run's backup folders are made: "<Windows>\\Temp\\quillon_backup_".
    static std::wstring BackupFolderPrefix() {
        wchar_t windows[platform::MAX_PATH] = {};
        // The return value is not checked; on failure the prefix begins with "\\Temp" and the
        // prefix comparisons fail.
        platform::SHGetFolderPathW(nullptr, platform::CSIDL_WINDOWS, nullptr, 0, windows);
        return std::wstring(windows) + L"\\Temp\\quillon_backup_";
    }

    // Returns the entry paths in journal order, so a test can compare what was recorded and in
    // which order.
    static std::vector<std::wstring> Paths(const CChangeJournal& journal) {
        std::vector<std::wstring> paths;
        for (const ChangeEntry& entry : journal.entries()) paths.push_back(entry.path);
        return paths;
    }

    CChangeJournal journal;
};

// --- Folders ---

TEST_F(JournalTest, FolderChainRecordsEachCreatedFolderOuterFirstAndTellsTheShell) {
    // Only C:\\A exists beforehand, so B and C are the folders the chain must make and record.
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\A"));
    journal.RecordFolderChain(L"C:\\A\\B\\C");

    // The outer folder comes first, which is also the order in which the folders can be created.
    EXPECT_EQ(Paths(journal), (std::vector<std::wstring>{L"C:\\A\\B", L"C:\\A\\B\\C"}));
    for (const ChangeEntry& entry : journal.entries()) {
        // Folder entries carry the value -1, are closed at once and never have a backup, since
        // nothing stood at their path.
        EXPECT_EQ(entry.kind, journal::Folder);
        EXPECT_EQ(entry.value, -1);
        EXPECT_TRUE(entry.succeeded);
        EXPECT_TRUE(entry.backupPath.empty());
    }
    EXPECT_TRUE(platform::PathIsDirectoryW(L"C:\\A\\B\\C"));
    // Checked only when the fixture can report what the shell was told; the text has one mkdir
    // line per created folder, in creation order.
    if (const auto told = shellNotifications()) {
        EXPECT_EQ(*told, "mkdir C:\\A\\B\nmkdir C:\\A\\B\\C\n");
    }

    // Folders open no entry: a Commit finds nothing to close.
    journal.Commit(false, L"other");
    // The folder entry keeps its success and its path: Commit's false flag and its text did not
    // reach it.
    EXPECT_TRUE(journal.entries().back().succeeded);
    EXPECT_EQ(journal.entries().back().path, L"C:\\A\\B\\C");
}

TEST_F(JournalTest, FolderChainOfExistingFoldersRecordsNothing) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\A"));
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\A\\B"));
    // A trailing backslash is accepted, and both folders already exist, so no entry is made and
    // the shell hears nothing.
    journal.RecordFolderChain(L"C:\\A\\B\\");
    EXPECT_TRUE(journal.entries().empty());
    if (const auto told = shellNotifications()) {
        EXPECT_EQ(*told, "");
    }
}

TEST_F(JournalTest, FolderChainStopsAtAFolderThatCannotBeCreated) {
    // Creating C:\\A\\B is made to fail with access denied.
    platform::faults::Add({platform::faults::Operation::FolderCreate, 1, platform::ERROR_ACCESS_DENIED, L"C:\\A\\B"});
    journal.RecordFolderChain(L"C:\\A\\B\\C");
    // C:\\A was made and recorded before the failure. Nothing deeper was recorded, and C cannot
    // exist without B.
    EXPECT_EQ(Paths(journal), std::vector<std::wstring>{L"C:\\A"});
    EXPECT_FALSE(Exists(L"C:\\A\\B\\C"));
}

// --- Files and their backups ---

TEST_F(JournalTest, NewFileGetsAnOpenEntryWithoutBackupAfterItsFolders) {
    // Neither C:\\Prog nor Lang exists, so recording the file first makes its folder chain.
    journal.RecordFile(L"C:\\Prog\\Lang\\de.dll", 0, false);
    // Two folder entries plus the file's own.
    ASSERT_EQ(journal.entries().size(), 3u);
    const ChangeEntry& file = journal.entries().back();
    EXPECT_EQ(file.kind, journal::File);
    EXPECT_EQ(file.path, L"C:\\Prog\\Lang\\de.dll");
    // value holds the number passed to RecordFile.
    EXPECT_EQ(file.value, 0);
    // The entry stays open until a Commit closes it.
    EXPECT_FALSE(file.succeeded);
    // There is no earlier file, so there is no backup and nothing unsaved.
    EXPECT_TRUE(file.backupPath.empty());
    EXPECT_FALSE(file.unsavedOriginal);
    EXPECT_TRUE(platform::PathIsDirectoryW(L"C:\\Prog\\Lang"));
}

struct BackupCase {
    const char* name;
    bool copy;
    // The attributes the earlier file carries, checked on the backup and again after the restore.
    DWORD attributes;
};

class FileBackupTest : public JournalTest, public testing::WithParamInterface<BackupCase> {};

TEST_P(FileBackupTest, BackupKeepsContentAndAttributesAndRollbackPutsItBack) {
    // Only cases without the archive bit are skipped, since under Wine every file reads as
    // archive.
    if ((GetParam().attributes & FILE_ATTRIBUTE_ARCHIVE) == 0) {
        SKIP_UNDER_WINE("every file reads as archive, whatever was set");
    }
    const std::wstring path = L"C:\\Prog\\main.exe";
    Place(path, "earlier", GetParam().attributes);
    // The snapshot is taken before recording, so the final comparison also covers the backup
    // folder.
    const auto before = testing_support::TakeSnapshot();

    journal.RecordFile(path, 1, GetParam().copy);
    // One entry only: Place already made C:\\Prog, so no folder is recorded.
    ASSERT_EQ(journal.entries().size(), 1u);
    // A copy rather than a reference into the journal's entries, which Rollback empties below.
    const ChangeEntry entry = journal.entries().back();
    ASSERT_FALSE(entry.backupPath.empty());
    EXPECT_FALSE(entry.unsavedOriginal);
    // A fresh name with the system's prefix in the run's backup folder.
    EXPECT_TRUE(platform::EqualsIgnoreCase(entry.backupPath.substr(0, BackupFolderPrefix().size()),
                                           BackupFolderPrefix()));
    // The backup's file name starts with "qu".
    EXPECT_TRUE(std::wstring(platform::PathFindFileNameW(entry.backupPath.c_str())).starts_with(L"qu"));
    EXPECT_EQ(readFile(entry.backupPath), "earlier");
    // The backup keeps the earlier attributes, read-only and hidden included.
    EXPECT_EQ(Attributes(entry.backupPath), GetParam().attributes);
    // Copy mode leaves the original in place with its attributes; move mode frees the path.
    if (GetParam().copy) {
        EXPECT_EQ(readFile(path), "earlier");
        EXPECT_EQ(Attributes(path), GetParam().attributes);
    } else {
        EXPECT_FALSE(Exists(path));
    }

    // The new file is written (over the copy, or at the freed path).
    platform::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    writeFile(path, "new version");
    // Commit(true) closes the entry as succeeded, the normal state of a finished write before a
    // rollback.
    journal.Commit(true);
    journal.Rollback();

    // Rollback empties the journal and leaves no difference at all: the content, the attributes
    // and the backup folder are all as they were.
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FileBackupTest,
    testing::Values(BackupCase{"move_read_only", false, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
                    BackupCase{"move_hidden", false, FILE_ATTRIBUTE_HIDDEN},
                    BackupCase{"copy_read_only", true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
                    BackupCase{"copy_normal", true, FILE_ATTRIBUTE_ARCHIVE}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(JournalTest, BackupThatCannotBeMadeKeepsTheFileAndItsAttributes) {
    const std::wstring path = L"C:\\Prog\\main.exe";
    Place(path, "earlier", FILE_ATTRIBUTE_READONLY);
    // The move to the backup is made to fail with access denied.
    platform::faults::Add({platform::faults::Operation::FileMove, 1, platform::ERROR_ACCESS_DENIED, path});
    const auto before = testing_support::TakeSnapshot();

    journal.RecordFile(path, 0, false);
    // No backup was made, and unsavedOriginal marks that an earlier file exists without one.
    EXPECT_TRUE(journal.entries().back().backupPath.empty());
    EXPECT_TRUE(journal.entries().back().unsavedOriginal);
    // The file stays in place; the empty difference below shows that its read-only attribute
    // stayed too.
    EXPECT_EQ(readFile(path), "earlier");
    // No half-made backup is left in the temporary folder either.
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

// A package target that names an existing folder: the folder, with the
// user's files in it, is never moved or copied away as a backup; the write
// fails on it, and neither a rollback nor the log's discarding of backups
// takes it anywhere.
struct FolderTargetCase {
    const char* name;
    bool copy;
    bool writeLog;  // the run ends with the log instead of a rollback
};

class FolderTargetTest : public JournalTest, public testing::WithParamInterface<FolderTargetCase> {};

TEST_P(FolderTargetTest, TheFolderAndItsFilesStayWhereTheyAre) {
    // A folder stands where a package file would be written, with a user's file inside it.
    const std::wstring target = L"C:\\Prog\\Textures";
    const std::wstring log = L"C:\\Prog\\Uninstall.ulog";
    Place(target + L"\\mine.png", "the user's picture");
    const auto before = testing_support::TakeSnapshot();

    // The target is a folder, so RecordFile neither moves nor copies it.
    journal.RecordFile(target, 0, GetParam().copy);
    const ChangeEntry& entry = journal.entries().back();
    EXPECT_TRUE(entry.backupPath.empty());
    // Marked like a failed backup: an earlier original with no saved copy.
    EXPECT_TRUE(entry.unsavedOriginal);
    // Nothing moved, nothing left in the temporary folder.
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");

    // Opening a folder as a file for writing fails, as the real write would.
    const platform::UniqueHandle file(platform::CreateFileW(target.c_str(), platform::GENERIC_WRITE, 0,
                                                            platform::CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(file);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
    // The entry closes as failed.
    journal.Commit(false);
    if (GetParam().writeLog) {
        EXPECT_TRUE(journal.WriteLog(log, L"C:\\Prog", L""));
    } else {
        journal.Rollback();
    }

    EXPECT_EQ(readFile(target + L"\\mine.png"), "the user's picture");
    // The log's path is passed to the snapshot, and the comparison must come out empty even in the
    // cases that wrote the log.
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot({log})), "");
}

INSTANTIATE_TEST_SUITE_P(Ends, FolderTargetTest,
                         testing::Values(FolderTargetCase{"move_rolled_back", false, false},
                                         FolderTargetCase{"copy_rolled_back", true, false},
                                         FolderTargetCase{"move_logged", false, true},
                                         FolderTargetCase{"copy_logged", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Backups never go to the user's temporary folder, which the user could
// change under the elevated run: without one, they are made all the same,
// in a folder closed to the user that goes with them.
TEST_F(JournalTest, BackupsLieInAFolderOfTheirOwnClosedToTheUser) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // With the user's temporary folder setting replaced by "none", the backup must still be made.
    ASSERT_TRUE(testing_support::MachineTest::setSetting("temp", "none"));
    const std::wstring path = L"C:\\Prog\\data.lib";
    Place(path, "earlier");
    const auto before = testing_support::TakeSnapshot();
    journal.RecordFile(path, 3, false);
    const std::wstring backup = journal.entries().back().backupPath;
    ASSERT_FALSE(backup.empty());
    // The backup's folder, cut at the last backslash.
    const std::wstring folder = backup.substr(0, backup.rfind(L'\\'));
    // The same list the engine's work folder gets.
    EXPECT_EQ(testing_support::DaclText(folder), "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
    journal.Commit(false);
    // Restoring the file also removes the backup folder, since the snapshot comparison shows
    // nothing left over.
    journal.Rollback();
    EXPECT_EQ(readFile(path), "earlier");
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

// --- Commit ---

TEST_F(JournalTest, CommitClosesOnlyTheOpenEntryOnce) {
    // With no entry open, Commit changes nothing and adds no entry.
    journal.Commit(true, L"nothing open");
    EXPECT_TRUE(journal.entries().empty());

    // Opens an entry with an empty path.
    journal.RecordRuntimeSetup();
    journal.Commit(true);
    EXPECT_TRUE(journal.entries().back().succeeded);
    EXPECT_EQ(journal.entries().back().path, L"");  // no text: the path stays
    // A second Commit finds the entry already closed and ignores both its flag and its text.
    journal.Commit(false, L"second");
    EXPECT_TRUE(journal.entries().back().succeeded);
    EXPECT_EQ(journal.entries().back().path, L"");

    // A file entry keeps its own path when it is committed without text.
    journal.RecordFile(L"C:\\Prog\\a.txt", 4, false);
    journal.Commit(true);
    EXPECT_EQ(journal.entries().back().path, L"C:\\Prog\\a.txt");

    journal.RecordAssociations();
    // A failed Commit with text records the failure and puts the text in the path field.
    journal.Commit(false, L"Registered");
    EXPECT_EQ(journal.entries().back().kind, journal::Associations);
    EXPECT_FALSE(journal.entries().back().succeeded);
    EXPECT_EQ(journal.entries().back().path, L"Registered");
}

TEST_F(JournalTest, CommitAfterRollbackFindsNothingToClose) {
    journal.RecordRuntimeSetup();
    // Rollback empties the journal, so the later Commit has no open entry to close and adds none.
    journal.Rollback();
    journal.Commit(true, L"late");
    EXPECT_TRUE(journal.entries().empty());
}

// The runtime setup's entry and the associations' hold texts, not paths of
// this run: whatever file such a text happens to name stays.
TEST_F(JournalTest, RollbackLeavesWhatTheTextsOfMarkerEntriesName) {
    const std::wstring document = L"C:\\Users\\Public\\Documents\\notes.txt";
    Place(document, "the user's notes");
    // Both marker entries take the document's path as their text.
    journal.RecordRuntimeSetup();
    journal.Commit(true, document);
    journal.RecordAssociations();
    journal.Commit(true, document);

    // Rollback does not treat these texts as paths of the run, so the document stays.
    journal.Rollback();

    EXPECT_EQ(readFile(document), "the user's notes");
    EXPECT_TRUE(journal.entries().empty());
}

// --- Shortcuts ---

TEST_F(JournalTest, ShortcutBacksUpOnlyTheFirstEarlierShortcutOfItsKind) {
    const std::wstring desktop = L"C:\\Users\\Public\\Desktop";
    // The first shortcut is read-only, so the rollback must restore that attribute as well.
    Place(desktop + L"\\first.lnk", "first", FILE_ATTRIBUTE_READONLY);
    Place(desktop + L"\\second.lnk", "second");
    // An earlier log lists both shortcuts, in this order.
    writeFile(L"C:\\Prog\\Uninstall.ulog",
              "// Uninstall Log File v1\r\n// warning\r\n// Install Carpentix 7.10n\r\n"
              "// Install Path : C:\\Prog\r\n// Shortcut Path : C:\\Prog\r\n// ---\r\n"
              "0000:04ff:1 -- C:\\Users\\Public\\Desktop\\first.lnk\r\n"
              "0001:04ff:1 -- C:\\Users\\Public\\Desktop\\second.lnk\r\n");
    // ReadLog fills earlierEntries from the log, one entry per listed line.
    journal.ReadLog(L"C:\\Prog\\Uninstall.ulog");
    ASSERT_EQ(journal.earlierEntries().size(), 2u);
    const auto before = testing_support::TakeSnapshot();

    // Kind 2 yields a desktop shortcut entry. Of the earlier shortcuts, only first.lnk, the first
    // one listed, is moved to a backup.
    journal.RecordShortcut(2, desktop);
    const ChangeEntry& entry = journal.entries().back();
    EXPECT_EQ(entry.kind, journal::DesktopShortcut);
    // The path stays empty until Commit supplies the new link's path.
    EXPECT_EQ(entry.path, L"");
    ASSERT_FALSE(entry.backupPath.empty());
    EXPECT_EQ(readFile(entry.backupPath), "first");
    EXPECT_FALSE(Exists(desktop + L"\\first.lnk"));
    // The second earlier shortcut is left untouched.
    EXPECT_EQ(readFile(desktop + L"\\second.lnk"), "second");

    writeFile(desktop + L"\\first.lnk", "new link");
    // Commit names the new link at the same path, so the rollback removes it and puts first.lnk
    // back with its attribute.
    journal.Commit(true, desktop + L"\\first.lnk");
    journal.Rollback();
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

// --- Rollback of a whole update ---

TEST_F(JournalTest, RollbackAfterAnUpdateRestoresEveryFileAndRemovesOnlyNewFolders) {
    const std::wstring install = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
    // Two earlier program files with different attributes, and a user settings file elsewhere.
    Place(install + L"\\Carpentix.exe", "old main", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    Place(install + L"\\Lang\\en.dll", "old english", FILE_ATTRIBUTE_HIDDEN);
    Place(L"C:\\ProgramData\\Quillon\\user.cfg", "my settings");
    const auto before = testing_support::TakeSnapshot();

    struct Write {
        std::wstring path;
        std::int32_t kind;
        bool copy;
    };
    // Two replaced files, two new files whose folders do not exist yet, and the settings file
    // backed up by copy.
    const std::vector<Write> writes{
        {install + L"\\Carpentix.exe", 1, false},
        {install + L"\\Lang\\en.dll", 0, false},
        {install + L"\\Lang\\fr\\fr.dll", 0, false},
        {install + L"\\Textures\\Wood\\oak.png", 0, false},
        {L"C:\\ProgramData\\Quillon\\user.cfg", 3, true},
    };
    for (const Write& write : writes) {
        journal.RecordFile(write.path, write.kind, write.copy);
        // Lets the write replace a read-only copied file; for moved or new files the path is empty
        // and the call does nothing.
        platform::SetFileAttributesW(write.path.c_str(), FILE_ATTRIBUTE_NORMAL);
        writeFile(write.path, "new");
        journal.Commit(true);
    }
    // The Start Menu folder for the shortcut does not exist yet.
    journal.RecordShortcut(0, L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Carpentix 7");
    writeFile(L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Carpentix 7\\Carpentix.lnk", "link");
    journal.Commit(true, L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Carpentix 7\\Carpentix.lnk");
    // Confirms that the run changed the machine, so the equality after the rollback is not true
    // from the start.
    ASSERT_NE(testing_support::Difference(before, testing_support::TakeSnapshot()), "");

    journal.Rollback();
    EXPECT_TRUE(journal.entries().empty());
    // Every file is restored with its attributes, the new folders and the shortcut are gone, and
    // the folders that existed before are kept.
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot()), "");
}

}  // namespace
