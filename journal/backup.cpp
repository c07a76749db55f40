// Backups of replaced files: fresh names in the run's backup folder, and
// moving or copying a file there with its attributes.
//
// The backup folder is closed to the user (backup_folder.h). A backup name
// is all the same never freed and written again by name: the reserved file
// is written into (a copy), or replaced by a rename (a move), and what ends
// up under the name is checked to be the file the journal meant.

#include "journal/change_journal.h"

#include <cstddef>

#include "journal/backup_security.h"
#include "journal/file_identity.h"
#include "platform/error.h"
#include "platform/file.h"

namespace journal {

namespace {

using platform::DWORD;

// Longest folder that still leaves room in a MAX_PATH buffer for the
// unique file name ("quXXXX.TMP" and more).
constexpr std::size_t kLongestFolder = 246;

// A fresh "qu" file that the system made (empty, exclusively) in the
// folder; empty on failure.
std::wstring ReserveTempFile(const std::wstring& folder) {
    if (folder.empty() || folder.size() > kLongestFolder) return {};
    wchar_t name[platform::MAX_PATH] = {};
    if (platform::GetTempFileNameW(folder.c_str(), L"qu", 0, name) == 0) return {};
    return name;
}

// Gives a backup name up; whatever it holds is no backup (a partial copy,
// or what someone put there).
void ReleaseBackupFile(const std::wstring& name) {
    platform::SetFileAttributesW(name.c_str(), platform::FILE_ATTRIBUTE_NORMAL);
    platform::DeleteFileW(name.c_str());
}

// A reserved file, protected before any content lands in it.
struct Reservation {
    std::wstring name;
    FileIdentity identity;
};

std::optional<Reservation> ReserveProtectedFile(const std::wstring& folder) {
    Reservation reserved{ReserveTempFile(folder), {}};
    if (reserved.name.empty()) return std::nullopt;
    const auto identity = ProtectBackup(reserved.name) ? IdentityOf(reserved.name) : std::nullopt;
    if (!identity) {
        ReleaseBackupFile(reserved.name);
        return std::nullopt;
    }
    reserved.identity = *identity;
    return reserved;
}

// The copy is written into the reserved file, which keeps its identity and
// its protected list; it is the backup only when it landed in that file.
// On failure the name is given up: whatever it holds is no backup.
std::optional<FileIdentity> CopyInto(const std::wstring& path, const Reservation& reserved) {
    if (platform::CopyFileW(path.c_str(), reserved.name.c_str(), false) &&
        IdentityOf(reserved.name) == reserved.identity) {
        return reserved.identity;
    }
    ReleaseBackupFile(reserved.name);
    return std::nullopt;
}

// A rename onto the reserved name replaces whatever the name holds (a
// planted link itself, never its target), and the backup must be the very
// file that left the path. Another volume takes no rename: the file is
// copied into the reserved file and leaves the path once the copy is whole.
std::optional<FileIdentity> MoveInto(const std::wstring& path, const Reservation& reserved) {
    const auto original = IdentityOf(path);
    if (!original) {
        ReleaseBackupFile(reserved.name);
        return std::nullopt;
    }
    if (platform::MoveFileExW(path.c_str(), reserved.name.c_str(), platform::MOVEFILE_REPLACE_EXISTING)) {
        // The name may still hold the original even when it cannot be
        // proven: it is left alone, and the entry counts as unsaved.
        if (IdentityOf(reserved.name) != original) return std::nullopt;
        // The moved file came with its own list, which grants the user no
        // more than the file allowed where it was: when protecting it
        // fails, the backup is still good.
        ProtectBackup(reserved.name);
        return original;
    }
    if (platform::GetLastError() != platform::ERROR_NOT_SAME_DEVICE) {
        ReleaseBackupFile(reserved.name);
        return std::nullopt;
    }
    const auto copied = CopyInto(path, reserved);
    if (copied && !platform::DeleteFileW(path.c_str())) {
        ReleaseBackupFile(reserved.name);
        return std::nullopt;
    }
    return copied;
}

}  // namespace

std::wstring CChangeJournal::NewBackupName() {
    const std::wstring name = ReserveTempFile(backupFolder_.Get());
    // The system made the file to reserve the name; only the name is wanted.
    // One that cannot be deleted now is no use, and goes at the end of the run.
    if (name.empty() || platform::DeleteFileW(name.c_str())) return name;
    if (const auto identity = IdentityOf(name)) leftoverBackups_.Add(name, *identity);
    return {};
}

void CChangeJournal::ForgetUnusedBackupFolder() { backupFolder_.RemoveIfEmpty(); }

std::optional<FileBackup> CChangeJournal::MakeBackup(const std::wstring& path, bool copy) {
    // A folder is never backed up as a file: moving it would carry the
    // user's files in it away to the temporary folder.
    const DWORD attributes = platform::GetFileAttributesW(path.c_str());
    const bool known = attributes != platform::INVALID_FILE_ATTRIBUTES;
    if (known && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;

    FileBackup backup;
    backup.originalSecurity = ReadDaclSecurity(path);
    if (backup.originalSecurity.empty()) return std::nullopt;
    const auto reserved = ReserveProtectedFile(backupFolder_.Get());
    if (!reserved) {
        ForgetUnusedBackupFolder();
        return std::nullopt;
    }

    // Read-only, hidden or system files cannot be moved or copied as they are.
    platform::SetFileAttributesW(path.c_str(), platform::FILE_ATTRIBUTE_NORMAL);
    const auto identity = copy ? CopyInto(path, *reserved) : MoveInto(path, *reserved);
    if (known && (copy || !identity)) platform::SetFileAttributesW(path.c_str(), attributes);
    if (!identity) {
        ForgetUnusedBackupFolder();
        return std::nullopt;
    }
    if (known) platform::SetFileAttributesW(reserved->name.c_str(), attributes);
    backup.path = reserved->name;
    backup.identity = *identity;
    return backup;
}

}  // namespace journal
