#include "journal/backup_folder.h"

#include <array>
#include <cstddef>
#include <cwchar>
#include <utility>

#include "app/protected_access.h"
#include "app/system_temporary_folder.h"
#include "journal/file_identity.h"
#include "journal/undo.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/random.h"

namespace journal {

namespace {

// A name nobody can foresee; one that exists all the same is never used.
std::wstring RandomName() {
    std::array<std::byte, 8> bytes{};
    if (!platform::GenerateRandom(bytes)) return {};
    std::wstring name = L"quillon_backup_";
    for (const std::byte b : bytes) {
        wchar_t digits[3] = {};
        std::swprintf(digits, 3, L"%02x", std::to_integer<unsigned>(b));
        name += digits;
    }
    return name;
}

}  // namespace

BackupFolder::BackupFolder(BackupFolder&& other) noexcept : folder_(std::move(other.folder_)) { other.folder_.clear(); }

BackupFolder& BackupFolder::operator=(BackupFolder&& other) noexcept {
    if (this != &other) {
        RemoveIfEmpty();
        folder_ = std::move(other.folder_);
        other.folder_.clear();
    }
    return *this;
}

BackupFolder::~BackupFolder() { RemoveIfEmpty(); }

const std::wstring& BackupFolder::Get() {
    if (!folder_.empty()) return folder_;
    const auto parent = app::SystemTemporaryFolder();
    if (!parent) return folder_;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::wstring name = RandomName();
        if (name.empty()) break;
        if (app::CreateProtectedFolder(*parent + name)) {
            folder_ = *parent + name;
            break;
        }
        if (platform::GetLastError() != platform::ERROR_ALREADY_EXISTS) break;
    }
    return folder_;
}

void BackupFolder::RemoveIfEmpty() {
    if (folder_.empty()) return;
    // Keeps the last error of whatever the journal did last.
    const platform::DWORD error = platform::GetLastError();
    if (platform::RemoveDirectoryW(folder_.c_str())) folder_.clear();
    platform::SetLastError(error);
}

LeftoverBackups& LeftoverBackups::operator=(LeftoverBackups&& other) noexcept {
    if (this != &other) {
        RemoveAll();
        backups_ = std::move(other.backups_);
        other.backups_.clear();
    }
    return *this;
}

void LeftoverBackups::RemoveAll() {
    std::erase_if(backups_, [](const std::pair<std::wstring, FileIdentity>& backup) {
        return IdentityOf(backup.first) != backup.second ||
               DeleteFileClearingReadOnly(backup.first) == platform::ERROR_SUCCESS;
    });
}

}  // namespace journal
