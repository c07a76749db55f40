#include "app/installation_folder.h"

#include <array>
#include <span>

#include "app/protected_access.h"
#include "app/trusted_file.h"
#include "platform/file.h"
#include "platform/file_owners.h"
#include "platform/path.h"
#include "platform/shell.h"

namespace app {

namespace {

constexpr std::array kUsersOwnFolders{platform::CSIDL_APPDATA, platform::CSIDL_LOCAL_APPDATA,
                                      platform::CSIDL_DESKTOPDIRECTORY, platform::CSIDL_PERSONAL,
                                      platform::CSIDL_PROGRAMS, platform::CSIDL_STARTMENU};

// Where the shared data goes: folders there keep the grant that lets every
// user change the data, and nothing in them is run or followed.
constexpr std::array kSharedPlaces{platform::CSIDL_COMMON_APPDATA, platform::CSIDL_COMMON_DOCUMENTS,
                                   platform::CSIDL_COMMON_DESKTOPDIRECTORY};

bool IsWithinAnyOf(const std::wstring& path, std::span<const int> csidls) {
    for (const int csidl : csidls) {
        std::array<wchar_t, platform::MAX_PATH> folder{};
        if (platform::FAILED(
                platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, folder.data()))) {
            continue;
        }
        folder.back() = L'\0';
        if (folder[0] != L'\0' && platform::IsWithinFolder(path, folder.data())) return true;
    }
    return false;
}

bool Exists(const std::wstring& path) {
    return platform::GetFileAttributesW(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool IsInUsersOwnFolders(const std::wstring& path) { return IsWithinAnyOf(path, kUsersOwnFolders); }

bool CreateInstallationFolder(const std::wstring& path) {
    if (IsInUsersOwnFolders(path) || IsWithinAnyOf(path, kSharedPlaces)) return platform::CreateDirectoryW(path.c_str());
    return CreateProtectedFolder(path, Readers::Users);
}

bool IsSafeInstallFolder(const std::wstring& folder) {
    // Where no account is kept apart from another, there is no one to keep out.
    if (!platform::FileOwnersAreKept()) return true;
    return HasFixedAncestors(folder) && (!Exists(folder) || IsAdministratorsOnly(folder, true));
}

}  // namespace app
