// Saving the product's uninstall key before this run writes it, and putting
// it back (or removing it) when the run is rolled back.

#include "journal/change_journal.h"

#include "app/identity.h"
#include "app/privileges.h"
#include "journal/backup_security.h"
#include "journal/file_identity.h"
#include "journal/undo.h"
#include "platform/file.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace journal {

namespace {

constexpr const wchar_t* kBackupPrivilege = L"SeBackupPrivilege";
constexpr const wchar_t* kRestorePrivilege = L"SeRestorePrivilege";

// Switches a privilege on for the life of the object; whether the switch
// worked does not matter: the call that needs it reports the refusal.
class PrivilegeScope {
public:
    explicit PrivilegeScope(const wchar_t* name) : name_(name) { app::SetPrivilege(name_, true); }
    ~PrivilegeScope() { app::SetPrivilege(name_, false); }
    PrivilegeScope(const PrivilegeScope&) = delete;
    PrivilegeScope& operator=(const PrivilegeScope&) = delete;

private:
    const wchar_t* name_;
};

void DeleteHiveFile(const std::wstring& file) {
    platform::SetFileAttributesW(file.c_str(), platform::FILE_ATTRIBUTE_NORMAL);
    platform::DeleteFileW(file.c_str());
}

bool IsExistingFileError(platform::LONG error) {
    return error == static_cast<platform::LONG>(platform::ERROR_ALREADY_EXISTS) ||
           error == static_cast<platform::LONG>(platform::ERROR_FILE_EXISTS);
}

// Puts the saved key back, but only from the hive file the journal saved:
// one that was swapped is neither read nor deleted, and the key stays as
// the run left it. While the key is restored from it, others may read the
// file but neither change nor rename it.
void RestoreSavedKey(platform::HKEY uninstall, const ChangeEntry& entry) {
    auto hive = OpenSameFile(entry.backupPath, entry.backupIdentity, platform::FILE_SHARE_READ);
    if (!hive) return;
    const std::wstring name = app::ProductKeyName();
    platform::HKEY product = nullptr;
    if (platform::RegOpenKeyExW(uninstall, name.c_str(), 0, platform::KEY_ALL_ACCESS, &product) ==
        platform::ERROR_SUCCESS) {
        // No flags: the key's values and subkeys become the saved ones.
        platform::RegRestoreKeyW(product, entry.backupPath.c_str(), 0);
        platform::RegCloseKey(product);
    }
    hive->handle.reset();
    DeleteHiveFile(entry.backupPath);
}

}  // namespace

std::wstring ProductUninstallKeyLogName() {
    return std::wstring(L"HKEY_LOCAL_MACHINE\\") + kUninstallKeyPath + L"\\" + app::ProductKeyName();
}

void CChangeJournal::RecordRegistryKey(platform::HKEY existingKey) {
    ChangeEntry& entry = Open(UninstallKey);
    if (existingKey == nullptr) return;  // a new key: rolling back deletes it

    // An earlier key without a saved copy must survive a rollback: deleting
    // it would unregister the earlier installation.
    entry.unsavedOriginal = true;
    // RegSaveKeyW makes the file itself: the reserved name is freed just
    // before, and whatever is planted there meanwhile makes the save fail
    // instead of being written through.
    const std::wstring hive = NewBackupName();
    if (hive.empty()) {
        ForgetUnusedBackupFolder();
        return;
    }

    platform::LONG saved = platform::ERROR_SUCCESS;
    {
        const PrivilegeScope privilege(kBackupPrivilege);
        saved = platform::RegSaveKeyW(existingKey, hive.c_str());
    }
    if (saved != platform::ERROR_SUCCESS) {
        // A file that was there before the save is someone else's.
        if (!IsExistingFileError(saved)) DeleteHiveFile(hive);
        ForgetUnusedBackupFolder();
        return;
    }
    // Closed to the user before anything relies on it, and identified, so
    // that a rollback reads back this very file or nothing.
    const auto identity = ProtectBackup(hive) ? IdentityOf(hive) : std::nullopt;
    if (!identity) {
        DeleteHiveFile(hive);
        ForgetUnusedBackupFolder();
        return;
    }
    entry.backupPath = hive;
    entry.backupIdentity = identity;
    entry.unsavedOriginal = false;
}

void CChangeJournal::RestoreRegistryKey(const ChangeEntry& entry) {
    const PrivilegeScope privilege(kRestorePrivilege);
    platform::HKEY uninstall = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, platform::KEY_ALL_ACCESS,
                                &uninstall) != platform::ERROR_SUCCESS) {
        return;  // the hive file stays where it is
    }
    if (!entry.backupPath.empty()) {
        RestoreSavedKey(uninstall, entry);
    } else if (!entry.unsavedOriginal) {
        DeleteProductKey();
    }
    platform::RegCloseKey(uninstall);
}

}  // namespace journal
