/*
 * Plants a link to a folder, tells whether a path is still a link, and takes a link away, with one
 * implementation for Windows and one for other hosts. On Windows a junction is built by hand: an
 * empty folder is made, opened as a reparse point and given mount point data through
 * FSCTL_SET_REPARSE_POINT, while a symbolic link goes through CreateSymbolicLinkW. PlantFolderLink
 * then checks with IsLink that the entry really became a link. Elsewhere both kinds become a
 * std::filesystem directory symlink, and every failure comes back as text in PlantedLink rather
 * than as an exception.
 */
#include "tests/platform/planted_links.h"

#include <string>
#include <system_error>

#if defined(_WIN32)
#include "platform/win32/windows_api.h"

#include <winioctl.h>
#endif

namespace testing_support {

namespace fs = std::filesystem;

#if defined(_WIN32)

namespace {

// A junction's reparse data: the header, then the target as the kernel
// reads it ("\??\C:\Target") and as it is shown, each terminated.
struct MountPointData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    // Holds the substitute name, a terminator, the print name and a second terminator, one after
    // the other; 1024 wide characters bound both names together.
    wchar_t names[1024];
};

std::string Failure(const char* what) { return std::string(what) + ": error " + std::to_string(::GetLastError()); }

PlantedLink PlantJunction(const fs::path& link, const fs::path& target) {
    if (!::CreateDirectoryW(link.c_str(), nullptr)) return {false, false, Failure("CreateDirectoryW")};
    const std::wstring kernelName = L"\\??\\" + target.wstring();
    const std::wstring shownName = target.wstring();
    MountPointData data{};
    if (kernelName.size() + shownName.size() + 2 > std::size(data.names)) return {false, false, "target too long"};
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    // substituteOffset stays 0 from the value-initialization, so the substitute name starts at
    // names[0]; lengths are in bytes and leave out the terminator.
    data.substituteLength = static_cast<WORD>(kernelName.size() * sizeof(wchar_t));
    // Skips the substitute name's terminator: 8 characters give substituteLength 16 and
    // printOffset 18.
    data.printOffset = static_cast<WORD>(data.substituteLength + sizeof(wchar_t));
    data.printLength = static_cast<WORD>(shownName.size() * sizeof(wchar_t));
    kernelName.copy(data.names, kernelName.size());
    shownName.copy(data.names + kernelName.size() + 1, shownName.size());
    // From the substitute name's offset to the print name's terminator.
    data.dataLength = static_cast<WORD>(8 + data.printOffset + data.printLength + sizeof(wchar_t));
    const HANDLE folder = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return {false, false, Failure("opening the folder")};
    DWORD returned = 0;
    // The buffer size adds the 8 header bytes (tag, dataLength, reserved) that dataLength does not
    // count.
    const bool set = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, 8u + data.dataLength, nullptr, 0,
                                       &returned, nullptr) != FALSE;
    const std::string failure = set ? std::string() : Failure("FSCTL_SET_REPARSE_POINT");
    ::CloseHandle(folder);
    // Takes away the empty folder a failed set leaves, so the link is absent again.
    if (!set) ::RemoveDirectoryW(link.c_str());
    return {set, false, failure};
}

PlantedLink PlantSymbolicLink(const fs::path& link, const fs::path& target) {
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        // wantsPrivilege is set only for ERROR_PRIVILEGE_NOT_HELD, so a caller can tell a missing
        // privilege from other failures.
        return {false, ::GetLastError() == ERROR_PRIVILEGE_NOT_HELD, Failure("CreateSymbolicLinkW")};
    }
    return {true, false, {}};
}

}  // namespace

PlantedLink PlantFolderLink(LinkKind kind, const fs::path& link, const fs::path& target) {
    PlantedLink result = kind == LinkKind::Junction ? PlantJunction(link, target) : PlantSymbolicLink(link, target);
    // A system may report success without making the link.
    if (result.planted && !IsLink(link)) result = {false, false, "the call succeeded, but no link is there"};
    return result;
}

bool IsLink(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A missing path gives false, not an error.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link to a folder goes as an empty folder does; its target stays.
void RemoveLink(const fs::path& path) { ::RemoveDirectoryW(path.c_str()); }

#else

PlantedLink PlantFolderLink(LinkKind, const fs::path& link, const fs::path& target) {
    std::error_code error;
    // The error_code overload reports failure through its message; wantsPrivilege stays false on
    // these hosts.
    fs::create_directory_symlink(target, link, error);
    if (error) return {false, false, error.message()};
    return {true, false, {}};
}

bool IsLink(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the link itself, not at where it leads; a missing path is not a
    // link.
    return fs::is_symlink(fs::symlink_status(path, error));
}

void RemoveLink(const fs::path& path) {
    std::error_code error;
    // Removing a symlink takes only the link; errors are ignored.
    fs::remove(path, error);
}

#endif

}  // namespace testing_support
