// Recording, committing and rolling back the changes of an installation run,
// and the questions the run asks about the earlier installation.

#include "journal/change_journal.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "app/installation_folder.h"
#include "journal/backup_restore.h"
#include "journal/undo.h"
#include "journal/uninstall_log_reader.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/shell.h"

namespace journal {

namespace {

using platform::MAX_PATH;

// The shell path functions work in fixed buffers: a longer path is cut to
// the last character that fits before the terminator.
void CopyToPathBuffer(const std::wstring& path, wchar_t (&buffer)[MAX_PATH]) {
    const std::size_t length = std::min<std::size_t>(path.size(), MAX_PATH - 1);
    std::wmemcpy(buffer, path.data(), length);
    buffer[length] = L'\0';
}

// End of the path component that starts at or after position (leading
// separators skipped); position itself when no component is left.
std::size_t ComponentEnd(const wchar_t* path, std::size_t position) {
    while (path[position] != L'\0' && platform::IsSeparator(path[position])) ++position;
    while (path[position] != L'\0' && !platform::IsSeparator(path[position])) ++position;
    return position;
}

ChangeKind ShortcutKind(int slot) {
    switch (slot) {
    case 0: return ProgramShortcut;
    case 1: return UninstallShortcut;
    default: return DesktopShortcut;
    }
}

// Without a backup the original stays where it is on rollback.
void KeepBackup(ChangeEntry& entry, std::optional<FileBackup> backup) {
    if (!backup) {
        entry.unsavedOriginal = true;
        return;
    }
    entry.backupPath = std::move(backup->path);
    entry.backupIdentity = backup->identity;
    entry.originalSecurity = std::move(backup->originalSecurity);
}

}  // namespace

ChangeEntry& CChangeJournal::Open(ChangeKind kind) {
    entryOpen_ = true;
    ChangeEntry& entry = entries_.emplace_back();
    entry.kind = kind;
    return entry;
}

void CChangeJournal::RecordFolderChain(const std::wstring& folder) {
    wchar_t buffer[MAX_PATH];
    CopyToPathBuffer(folder, buffer);
    // The first component is the drive root, which is never created.
    std::size_t end = ComponentEnd(buffer, 0);
    for (std::size_t next = ComponentEnd(buffer, end); next != end; next = ComponentEnd(buffer, end)) {
        end = next;
        const std::wstring prefix(buffer, end);
        if (platform::PathIsDirectoryW(prefix.c_str())) continue;
        // Deeper folders cannot exist without this one: stop here; the
        // write that needed them fails and is reported by its caller.
        if (!app::CreateInstallationFolder(prefix)) return;
        platform::SHChangeNotify(platform::SHCNE_MKDIR, platform::SHCNF_PATHW, prefix.c_str(), nullptr);
        ChangeEntry& entry = entries_.emplace_back();
        entry.kind = Folder;
        entry.path = prefix;
        entry.succeeded = true;
    }
}

void CChangeJournal::RecordFile(const std::wstring& path, std::int32_t value, bool copy) {
    entryOpen_ = true;
    wchar_t folder[MAX_PATH];
    CopyToPathBuffer(path, folder);
    platform::PathRemoveFileSpecW(folder);
    RecordFolderChain(folder);

    ChangeEntry& entry = Open(File);
    entry.path = path;
    entry.value = value;
    if (platform::PathFileExistsW(path.c_str())) KeepBackup(entry, MakeBackup(path, copy));
}

void CChangeJournal::RecordShortcut(int slot, const std::wstring& folder) {
    entryOpen_ = true;
    RecordFolderChain(folder);
    const ChangeKind kind = ShortcutKind(slot);
    ChangeEntry& entry = Open(kind);
    // Only the earlier log's first shortcut of this kind is considered.
    const auto earlier = std::find_if(earlierEntries_.begin(), earlierEntries_.end(),
                                      [kind](const ChangeEntry& e) { return e.kind == kind; });
    if (earlier != earlierEntries_.end() && platform::PathFileExistsW(earlier->path.c_str())) {
        // Without a backup the earlier shortcut stayed in place; the new one
        // will likely be written over it, so rolling back must not delete
        // that path.
        KeepBackup(entry, MakeBackup(earlier->path, false));
    }
}

void CChangeJournal::RecordRuntimeSetup() { Open(RuntimeSetup); }

void CChangeJournal::RecordAssociations() { Open(Associations); }

void CChangeJournal::Commit(bool succeeded, const std::optional<std::wstring>& text) {
    if (!entryOpen_ || entries_.empty()) return;
    entryOpen_ = false;
    ChangeEntry& entry = entries_.back();
    entry.succeeded = succeeded;
    if (text) entry.path = *text;
}

void CChangeJournal::Rollback() {
    // Newest first: a file goes before the folder made for it, deeper
    // folders before their parents. Every failure is ignored: undo as much
    // as can be undone.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        switch (it->kind) {
        case Folder: RemoveFolderIfEmpty(it->path); break;
        case UninstallKey: RestoreRegistryKey(*it); break;
        // The product registers its associations itself, and the runtime
        // setup's entry holds a status text, not a path: nothing on disk is
        // this run's to take back.
        case Associations:
        case RuntimeSetup: break;
        case File:
        case ProgramShortcut:
        case UninstallShortcut:
        case DesktopShortcut: UndoFileChange(*it); break;
        }
    }
    entries_.clear();
    entryOpen_ = false;
    ForgetUnusedBackupFolder();
}

void CChangeJournal::KeepEarlierEntriesWithin(const InstallationScope& scope) {
    earlierEntries_.remove_if([&scope](const ChangeEntry& entry) { return !scope.Allows(entry); });
}

bool CChangeJournal::WasInstalledEarlier(const std::wstring& path) const {
    return std::any_of(earlierEntries_.begin(), earlierEntries_.end(), [&path](const ChangeEntry& e) {
        return e.kind == File && e.succeeded && e.path == path;
    });
}

bool CChangeJournal::HasEarlierSuccess(ChangeKind kind) const {
    return std::any_of(earlierEntries_.begin(), earlierEntries_.end(),
                       [kind](const ChangeEntry& e) { return e.kind == kind && e.succeeded; });
}

void CChangeJournal::ReadLog(const std::optional<std::wstring>& path) {
    earlierInstallFolder_.clear();
    earlierShortcutFolder_.clear();
    if (!path) return;
    UninstallLog read = ReadUninstallLog(*path);
    earlierInstallFolder_ = std::move(read.installFolder);
    earlierShortcutFolder_ = std::move(read.shortcutFolder);
    if (!read.installText.empty()) earlierInstallText_ = std::move(read.installText);
    earlierEntries_.splice(earlierEntries_.end(), read.entries);
}

}  // namespace journal
