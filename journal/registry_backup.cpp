// Saving the product's uninstall key before this run writes it, and putting
// it back (or removing it) when the run is rolled back.

#include "journal/change_journal.h"

#include "app/identity.h"
#include "app/privileges.h"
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
    entry.backupPath = NewBackupName();
    if (entry.backupPath.empty()) return;

    const PrivilegeScope privilege(kBackupPrivilege);
    if (platform::RegSaveKeyW(existingKey, entry.backupPath.c_str()) != platform::ERROR_SUCCESS) {
        DeleteHiveFile(entry.backupPath);
        entry.backupPath.clear();
        return;
    }
    entry.unsavedOriginal = false;
}

void CChangeJournal::RestoreRegistryKey(const ChangeEntry& entry) {
    const PrivilegeScope privilege(kRestorePrivilege);
    platform::HKEY uninstall = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, platform::KEY_ALL_ACCESS,
                                &uninstall) != platform::ERROR_SUCCESS) {
        return;  // the hive file stays where it is
    }
    const std::wstring name = app::ProductKeyName();
    if (!entry.backupPath.empty()) {
        platform::HKEY product = nullptr;
        if (platform::RegOpenKeyExW(uninstall, name.c_str(), 0, platform::KEY_ALL_ACCESS, &product) ==
            platform::ERROR_SUCCESS) {
            // No flags: the key's values and subkeys become the saved ones.
            platform::RegRestoreKeyW(product, entry.backupPath.c_str(), 0);
            platform::RegCloseKey(product);
        }
        DeleteHiveFile(entry.backupPath);
    } else if (!entry.unsavedOriginal) {
        DeleteProductKey();
    }
    platform::RegCloseKey(uninstall);
}

}  // namespace journal
