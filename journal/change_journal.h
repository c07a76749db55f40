// The change journal of an installation run: every change made to the disk
// and the registry, in order, with a backup of whatever it replaced, so that
// a failed run is rolled back completely and a successful one is written out
// as the uninstall log. It also holds what the earlier installation's log
// recorded.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "app/install_state.h"
#include "journal/backup_folder.h"
#include "journal/change_entry.h"
#include "journal/installation_scope.h"
#include "platform/registry.h"

namespace journal {

// A file's backup as MakeBackup made it: where it lies, which file it is,
// and the access list the backed-up file had.
struct FileBackup {
    std::wstring path;
    FileIdentity identity;
    std::vector<std::uint8_t> originalSecurity;
};

class CChangeJournal : public app::EarlierLog {
public:

    // Recording. Each operation that opens an entry is followed by exactly
    // one Commit before the next entry is opened.
    void RecordFolderChain(const std::wstring& folder);
    void RecordFile(const std::wstring& path, std::int32_t value, bool copy);
    void RecordShortcut(int slot, const std::wstring& folder);
    void RecordRuntimeSetup();
    void RecordAssociations();
    // existingKey: the product's uninstall key when it existed before this
    // run (it is saved to a hive file), nullptr when this run created it.
    void RecordRegistryKey(platform::HKEY existingKey);
    void Commit(bool succeeded, const std::optional<std::wstring>& text = std::nullopt);

    // Undoes every entry of this run, newest first, and empties entries().
    void Rollback();

    // Drops the earlier entries that lie outside the installation's scope:
    // they are neither backed up, deleted nor written into the new log.
    void KeepEarlierEntriesWithin(const InstallationScope& scope);

    bool WasInstalledEarlier(const std::wstring& path) const;
    bool HasEarlierSuccess(ChangeKind kind) const;

    // A backup of the file (moved or copied away) in the run's backup
    // folder, closed to the user (backup_folder.h); nullopt when none could be made, and always for a
    // folder, which is never moved or copied as a backup.
    std::optional<FileBackup> MakeBackup(const std::wstring& path, bool copy);
    // A fresh name in the backup folder that no file bears; empty on failure.
    std::wstring NewBackupName();
    // Removes the backup folder when nothing was put in it after all.
    void ForgetUnusedBackupFolder();

    // The uninstall log: written at the end of a successful run (merging the
    // earlier entries; every backup is deleted), read at start-up into the
    // earlier installation's folders, text and entries.
    bool WriteLog(const std::wstring& logPath, const std::wstring& installFolder,
                  const std::wstring& shortcutFolder);
    void ReadLog(const std::optional<std::wstring>& path) override;

    std::wstring earlierInstallFolder() const override { return earlierInstallFolder_; }
    std::wstring earlierShortcutFolder() const override { return earlierShortcutFolder_; }
    const std::wstring& earlierInstallText() const { return earlierInstallText_; }
    const std::list<ChangeEntry>& entries() const { return entries_; }
    const std::list<ChangeEntry>& earlierEntries() const { return earlierEntries_; }

private:
    void RestoreRegistryKey(const ChangeEntry& entry);
    void DeleteBackups();
    ChangeEntry& Open(ChangeKind kind);

    std::list<ChangeEntry> entries_;         // this run, oldest first
    std::list<ChangeEntry> earlierEntries_;  // the earlier log, in file order
    bool entryOpen_ = false;
    std::wstring earlierInstallFolder_;
    std::wstring earlierShortcutFolder_;
    std::wstring earlierInstallText_;
    BackupFolder backupFolder_;
    // Goes before the folder, which can then go too: at the end of the run.
    LeftoverBackups leftoverBackups_;
};

// "Software\Microsoft\Windows\CurrentVersion\Uninstall", below
// HKEY_LOCAL_MACHINE, and the full name the log writes for the product's key.
inline constexpr const wchar_t* kUninstallKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
std::wstring ProductUninstallKeyLogName();

}  // namespace journal
