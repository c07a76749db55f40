// The run's folder for backups of replaced files and the saved registry
// key: in the system's temporary folder, closed to everyone but SYSTEM and
// Administrators from the moment it exists, so that a standard user can
// neither swap a backup (the restore would refuse it and the original would
// be lost) nor put one of their own in its place. Made at the first backup;
// removed once its backups are gone.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "journal/change_entry.h"

namespace journal {

class BackupFolder {
public:
    BackupFolder() = default;
    BackupFolder(const BackupFolder&) = delete;
    BackupFolder& operator=(const BackupFolder&) = delete;
    // A journal made afresh in place of another takes its folder along.
    BackupFolder(BackupFolder&& other) noexcept;
    BackupFolder& operator=(BackupFolder&& other) noexcept;
    ~BackupFolder();

    // The folder, made on first use; empty when it cannot be made.
    const std::wstring& Get();

    // Removes the folder when it is empty (its backups are gone or none was
    // made); a later backup makes a new one. A folder that still holds a
    // backup stays.
    void RemoveIfEmpty();

private:
    std::wstring folder_;
};

// Backups that could not be deleted when their run was committed: tried
// again when the list goes (at the end of the run), each only while its name
// still leads to the backup that was made.
class LeftoverBackups {
public:
    LeftoverBackups() = default;
    LeftoverBackups(const LeftoverBackups&) = delete;
    LeftoverBackups& operator=(const LeftoverBackups&) = delete;
    LeftoverBackups(LeftoverBackups&& other) noexcept = default;
    LeftoverBackups& operator=(LeftoverBackups&& other) noexcept;
    ~LeftoverBackups() { RemoveAll(); }

    void Add(std::wstring path, FileIdentity identity) { backups_.emplace_back(std::move(path), identity); }

private:
    void RemoveAll();

    std::vector<std::pair<std::wstring, FileIdentity>> backups_;
};

}  // namespace journal
