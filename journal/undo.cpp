#include "journal/undo.h"

#include "app/associations.h"
#include "app/identity.h"
#include "journal/change_journal.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace journal {

platform::DWORD DeleteFileClearingReadOnly(const std::wstring& path) {
    platform::SetFileAttributesW(path.c_str(), platform::FILE_ATTRIBUTE_NORMAL);
    return platform::DeleteFileW(path.c_str()) ? platform::ERROR_SUCCESS : platform::GetLastError();
}

platform::DWORD RemoveFolderIfEmpty(const std::wstring& path) {
    return platform::RemoveDirectoryW(path.c_str()) ? platform::ERROR_SUCCESS : platform::GetLastError();
}

platform::DWORD DeleteProductKey() {
    const std::wstring key = std::wstring(kUninstallKeyPath) + L"\\" + app::ProductKeyName();
    return static_cast<platform::DWORD>(platform::RegDeleteTreeW(platform::HKEY_LOCAL_MACHINE, key.c_str()));
}

std::vector<KeyRemoval> RemoveAssociations() {
    std::vector<KeyRemoval> removals;
    for (const std::wstring_view key : app::kAssociationKeys) {
        const std::wstring name(key);
        removals.push_back({L"HKEY_CLASSES_ROOT\\" + name, static_cast<platform::DWORD>(platform::RegDeleteTreeW(
                                                                platform::HKEY_CLASSES_ROOT, name.c_str()))});
    }
    platform::SHChangeNotify(platform::SHCNE_ASSOCCHANGED, platform::SHCNF_IDLIST, nullptr, nullptr);
    return removals;
}

}  // namespace journal
