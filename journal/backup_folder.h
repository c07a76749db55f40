// The run's folder for backups of replaced files and the saved registry
// key: in the system's temporary folder, closed to everyone but SYSTEM and
// Administrators from the moment it exists, so that a standard user can
// neither swap a backup (the restore would refuse it and the original would
// be lost) nor put one of their own in its place. Made at the first backup;
// removed once its backups are gone.
#pragma once

#include <string>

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

}  // namespace journal
