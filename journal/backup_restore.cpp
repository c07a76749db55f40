#include "journal/backup_restore.h"

#include <array>
#include <cstdint>

#include "journal/backup_security.h"
#include "journal/file_identity.h"
#include "journal/undo.h"
#include "platform/error.h"
#include "platform/file.h"

namespace journal {

namespace {

using platform::DWORD;

// While a backup is put back, others may read and rename it but not change
// it; the open handle also keeps its file index from going to a new file.
constexpr DWORD kRestoreShare = platform::FILE_SHARE_READ | platform::FILE_SHARE_DELETE;

bool CopyBytes(platform::HANDLE from, platform::HANDLE to) {
    if (!platform::SetFilePointerEx(from, 0, nullptr, platform::FILE_BEGIN)) return false;
    std::array<std::uint8_t, 1 << 16> buffer{};
    for (;;) {
        DWORD read = 0;
        if (!platform::ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        if (!platform::WriteFile(to, buffer.data(), read, &written) || written != read) return false;
    }
}

// Another volume takes no rename: the proven backup is copied through its
// own handle, so what lands is what was checked.
bool CopyThroughHandle(platform::HANDLE from, const std::wstring& to) {
    platform::UniqueHandle target(platform::CreateFileW(to.c_str(), platform::GENERIC_WRITE, 0, platform::CREATE_NEW,
                                                        platform::FILE_ATTRIBUTE_NORMAL));
    if (!target) return false;
    if (CopyBytes(from, target.get())) return true;
    target.reset();
    platform::DeleteFileW(to.c_str());
    return false;
}

// The backup at the entry's path; false when nothing of it arrived there.
bool MoveBack(const ChangeEntry& entry, const OpenedFile& backup) {
    if (platform::MoveFileExW(entry.backupPath.c_str(), entry.path.c_str(), 0)) {
        // The name was proven just before the move; what arrived must be
        // that same file, or it is foreign and goes again.
        if (IdentityOf(entry.path) == backup.identity) return true;
        DeleteFileClearingReadOnly(entry.path);
        return false;
    }
    if (platform::GetLastError() != platform::ERROR_NOT_SAME_DEVICE) return false;
    if (!CopyThroughHandle(backup.handle.get(), entry.path)) return false;
    if (IdentityOf(entry.backupPath) == backup.identity) DeleteFileClearingReadOnly(entry.backupPath);
    return true;
}

}  // namespace

void UndoFileChange(const ChangeEntry& entry) {
    if (entry.backupPath.empty()) {
        // An original that could not be saved is still at the path (or was
        // replaced by the new file): deleting would lose the user's file, so
        // the path is left alone. Only files this run wrote are deleted.
        if (!entry.unsavedOriginal) DeleteFileClearingReadOnly(entry.path);
        return;
    }
    const auto backup = OpenSameFile(entry.backupPath, entry.backupIdentity, kRestoreShare);
    if (!backup) return;

    DeleteFileClearingReadOnly(entry.path);
    platform::SetFileAttributesW(entry.backupPath.c_str(), platform::FILE_ATTRIBUTE_NORMAL);
    if (!MoveBack(entry, *backup)) return;
    // The backup's own (protected) list stays behind; the file gets its own.
    WriteDaclSecurity(entry.path, entry.originalSecurity);
    platform::SetFileAttributesW(entry.path.c_str(), backup->attributes);
}

}  // namespace journal
