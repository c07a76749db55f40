#include "journal/file_identity.h"

#include "platform/file.h"

namespace journal {

std::optional<OpenedFile> OpenRegularFile(const std::wstring& path, platform::DWORD share) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
    OpenedFile file;
    file.handle.reset(platform::CreateFileW(path.c_str(), platform::GENERIC_READ, share, platform::OPEN_EXISTING,
                                            platform::FILE_ATTRIBUTE_NORMAL));
    if (!file.handle) return std::nullopt;
    platform::BY_HANDLE_FILE_INFORMATION information;
    if (!platform::GetFileInformationByHandle(file.handle.get(), &information) ||
        (information.dwFileAttributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    file.identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    file.attributes = information.dwFileAttributes;
    return file;
}

std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
    const auto file = OpenRegularFile(
        path, platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE | platform::FILE_SHARE_DELETE);
    if (!file) return std::nullopt;
    return file->identity;
}

std::optional<OpenedFile> OpenSameFile(const std::wstring& path, const std::optional<FileIdentity>& expected,
                                       platform::DWORD share) {
    if (!expected) return std::nullopt;
    auto file = OpenRegularFile(path, share);
    if (!file || file->identity != *expected) return std::nullopt;
    return file;
}

}  // namespace journal
