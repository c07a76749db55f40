#include "journal/installation_scope.h"

#include <algorithm>
#include <array>

#include "app/identity.h"
#include "platform/path.h"
#include "platform/same_path.h"
#include "platform/text.h"
#include "platform/shell.h"

namespace journal {

namespace {

// Folders the system names: never an installation's to remove, even when
// they lie on the way to one of its folders.
constexpr std::array kSystemFolders{
    platform::CSIDL_PROGRAM_FILES,    platform::CSIDL_PROGRAM_FILES_COMMON,      platform::CSIDL_COMMON_APPDATA,
    platform::CSIDL_APPDATA,          platform::CSIDL_LOCAL_APPDATA,             platform::CSIDL_COMMON_DOCUMENTS,
    platform::CSIDL_PERSONAL,         platform::CSIDL_COMMON_DESKTOPDIRECTORY, platform::CSIDL_DESKTOPDIRECTORY,
    platform::CSIDL_WINDOWS,          platform::CSIDL_SYSTEM,                    platform::CSIDL_COMMON_PROGRAMS,
    platform::CSIDL_PROGRAMS,         platform::CSIDL_COMMON_STARTMENU,          platform::CSIDL_STARTMENU,
};

constexpr std::array kDesktops{platform::CSIDL_COMMON_DESKTOPDIRECTORY, platform::CSIDL_DESKTOPDIRECTORY};

std::wstring ShellFolder(int csidl) {
    std::array<wchar_t, platform::MAX_PATH> folder{};
    if (platform::FAILED(
            platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, folder.data()))) {
        return {};
    }
    folder.back() = L'\0';
    return folder.data();
}

bool IsSystemFolder(std::wstring_view path) {
    if (platform::SplitPath(path).names.empty()) return true;  // a drive root or a share
    return std::any_of(kSystemFolders.begin(), kSystemFolders.end(), [&](int csidl) {
        const std::wstring folder = ShellFolder(csidl);
        return !folder.empty() && platform::IsSamePath(folder, path);
    });
}

// The product's shortcut directly on a desktop, under any version's name
// ("Carpentix 7.10p.lnk", or an earlier version's).
bool IsProductShortcutOnDesktop(const ChangeEntry& entry) {
    if (entry.kind != DesktopShortcut) return false;
    const platform::PathElements elements = platform::SplitPath(entry.path);
    if (elements.names.empty()) return false;
    const std::wstring& name = elements.names.back();
    const std::wstring product(app::kProductName);
    if (name.size() <= product.size() + 4 || !platform::EqualsIgnoreCase(name.substr(0, product.size()), product) ||
        !platform::EqualsIgnoreCase(name.substr(name.size() - 4), L".lnk")) {
        return false;
    }
    platform::PathElements folder = elements;
    folder.names.pop_back();
    return std::any_of(kDesktops.begin(), kDesktops.end(), [&](int csidl) {
        const std::wstring desktop = ShellFolder(csidl);
        return !desktop.empty() && platform::IsSamePath(desktop, platform::JoinElements(folder));
    });
}

bool HasPath(ChangeKind kind) { return kind != UninstallKey && kind != Associations && kind != RuntimeSetup; }

}  // namespace

void InstallationScope::AddFolder(const std::wstring& folder) {
    if (!folder.empty()) folders_.push_back(folder);
}

bool InstallationScope::Holds(std::wstring_view path) const {
    return std::any_of(folders_.begin(), folders_.end(),
                       [&](const std::wstring& folder) { return platform::IsWithinFolder(path, folder); });
}

bool InstallationScope::LeadsToAFolder(std::wstring_view path) const {
    return std::any_of(folders_.begin(), folders_.end(),
                       [&](const std::wstring& folder) { return platform::IsWithinFolder(folder, path); });
}

bool InstallationScope::Allows(const ChangeEntry& entry) const {
    if (!HasPath(entry.kind)) return true;
    const std::wstring& path = entry.path;
    // A failed entry may carry no path at all: there is nothing to act on.
    if (path.empty()) return !entry.succeeded;
    if (!platform::IsAbsolutePath(path) || platform::HasDotElement(path)) return false;
    if (IsProductShortcutOnDesktop(entry)) return true;
    if (Holds(path)) return entry.kind != Folder || !IsSystemFolder(path);
    return entry.kind == Folder && LeadsToAFolder(path) && !IsSystemFolder(path);
}

void InstallationScope::AddFoldersMadeOnDesktop(const std::list<ChangeEntry>& entries) {
    for (const int csidl : kDesktops) {
        const std::wstring desktop = ShellFolder(csidl);
        if (desktop.empty()) continue;
        for (const ChangeEntry& entry : entries) {
            const bool onDesktop = platform::IsWithinFolder(entry.path, desktop) &&
                                   platform::SplitPath(entry.path).names.size() ==
                                       platform::SplitPath(desktop).names.size() + 1;
            if (entry.kind == Folder && entry.succeeded && onDesktop && !platform::HasDotElement(entry.path)) {
                AddFolder(entry.path);
            }
        }
    }
}

InstallationScope InstallationScope::ForProduct(const std::wstring& installFolder,
                                                const std::wstring& shortcutFolder) {
    InstallationScope scope;
    scope.AddFolder(installFolder);
    scope.AddFolder(shortcutFolder);
    for (const int csidl : {platform::CSIDL_COMMON_APPDATA, platform::CSIDL_APPDATA}) {
        scope.AddFolder(app::ProductFolderBelow(csidl));
    }
    return scope;
}

}  // namespace journal
