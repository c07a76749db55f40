#include "app/install_state.h"

#include <cstdio>
#include <string>

#include "platform/text.h"

namespace app {

namespace {

std::string Utf8(const std::wstring& text) { return platform::WideToUtf8(text); }

std::string YesNo(bool value) { return value ? "true" : "false"; }

// Versions read best in their packed hexadecimal form (0x0007000A00100001).
std::string PackedVersion(std::uint64_t version) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%016llX", static_cast<unsigned long long>(version));
    return buffer;
}

std::string JournalFolders(const EarlierLog* journal) {
    if (journal == nullptr) return "none";
    const std::wstring install = journal->earlierInstallFolder();
    const std::wstring shortcut = journal->earlierShortcutFolder();
    if (install.empty() && shortcut.empty()) return "none";
    return "earlier install folder \"" + Utf8(install) + "\", earlier shortcut folder \"" + Utf8(shortcut) + "\"";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DescribeInstallState(const InstallState& state) {
    return {
        {"installKind", std::to_string(state.installKind)},
        {"installedVersionName", Utf8(state.installedVersionName)},
        {"instanceLock", state.instanceLock.owned() ? "owned" : "not owned"},
        {"installFolder", Utf8(state.installFolder)},
        {"shortcutFolder", Utf8(state.shortcutFolder)},
        {"temporaryFolder", Utf8(state.temporaryFolder)},
        {"menuShortcut", YesNo(state.menuShortcut)},
        {"desktopShortcut", YesNo(state.desktopShortcut)},
        {"customMode", YesNo(state.customMode)},
        {"journal", JournalFolders(state.journal)},
        {"installed", YesNo(state.installed)},
        {"installedFileVersion", PackedVersion(state.installedFileVersion)},
        {"productLanguage", std::to_string(state.productLanguage)},
    };
}

}  // namespace app
