// Backups of replaced files: fresh names in the user's temporary folder,
// and moving or copying a file there with its attributes.

#include "journal/change_journal.h"

#include "platform/file.h"

namespace journal {

namespace {

using platform::DWORD;

// Longest temporary folder that still leaves room in a MAX_PATH buffer for
// the unique file name ("quXXXX.TMP" and more).
constexpr DWORD kLongestTempFolder = 246;

bool MoveOrCopy(const std::wstring& path, const std::wstring& backup, bool copy) {
    if (copy) return platform::CopyFileW(path.c_str(), backup.c_str(), false);
    return platform::MoveFileW(path.c_str(), backup.c_str());
}

}  // namespace

std::wstring CChangeJournal::NewBackupName() {
    wchar_t folder[platform::MAX_PATH] = {};
    const DWORD length = platform::GetTempPathW(platform::MAX_PATH, folder);
    if (length == 0 || length > kLongestTempFolder) return {};

    wchar_t name[platform::MAX_PATH] = {};
    if (platform::GetTempFileNameW(folder, L"qu", 0, name) == 0) return {};
    // The system made the file to reserve the name; only the name is wanted.
    platform::DeleteFileW(name);
    return name;
}

std::wstring CChangeJournal::MakeBackup(const std::wstring& path, bool copy) {
    const std::wstring backup = NewBackupName();
    if (backup.empty()) return {};

    // Read-only, hidden or system files cannot be moved or copied as they are.
    const DWORD attributes = platform::GetFileAttributesW(path.c_str());
    const bool known = attributes != platform::INVALID_FILE_ATTRIBUTES;
    platform::SetFileAttributesW(path.c_str(), platform::FILE_ATTRIBUTE_NORMAL);

    if (!MoveOrCopy(path, backup, copy)) {
        if (known) platform::SetFileAttributesW(path.c_str(), attributes);
        // A copy that broke off may have left part of the file behind.
        platform::DeleteFileW(backup.c_str());
        return {};
    }
    if (known) {
        if (copy) platform::SetFileAttributesW(path.c_str(), attributes);
        platform::SetFileAttributesW(backup.c_str(), attributes);
    }
    return backup;
}

}  // namespace journal
