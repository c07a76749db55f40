/*
 * Makes shell shortcut files for the installation. CreateShortcut works in zeroed MAX_PATH buffers
 * to derive the working folder and the link path, then SaveLink writes the link through the
 * shell's link object with COM initialised around it. CreateShortcuts goes through the shortcuts
 * the install state asks for, and RecordedShortcut records each slot in the journal, makes the
 * link and commits the entry with its path or as failed.
 */
#include "engine/shortcuts.h"

#include <array>
#include <cwchar>

#include "app/identity.h"
#include "app/texts.h"
#include "platform/com.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "platform/shell_link.h"

namespace engine {

namespace {

constexpr unsigned kUninstallNameText = 13;  // "Uninstall %1"
constexpr std::wstring_view kLinkExtension = L".lnk";

// These values are the slots handed to the journal with each shortcut.
enum ShortcutSlot : int { MenuProduct = 0, MenuUninstaller = 1, DesktopProduct = 2 };

using PathBuffer = std::array<wchar_t, platform::MAX_PATH>;

// The text in a path buffer; nullopt when it does not fit.
std::optional<PathBuffer> InBuffer(const std::wstring& text) {
    // One place must stay for the terminating null of the zeroed buffer: 259 characters fit, 260
    // are refused.
    if (text.size() >= platform::MAX_PATH) return std::nullopt;
    PathBuffer buffer{};
    text.copy(buffer.data(), text.size());
    return buffer;
}

std::wstring NameOfTarget(const std::wstring& target) {
    auto buffer = InBuffer(target);
    if (!buffer) return {};
    // The extension is cut in place from the file-name part, so C:\Prog\app.exe gives app; a
    // target too long for the buffer gives an empty name.
    wchar_t* name = platform::PathFindFileNameW(buffer->data());
    platform::PathRemoveExtensionW(name);
    return name;
}

// Saves the link with the component library initialised around it, so the
// thread's COM state is left as it was found.
bool SaveLink(const std::wstring& target, const std::wstring& workingFolder, const std::wstring& linkPath) {
    const platform::HRESULT init = platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED);
    // S_FALSE means the thread already had COM in this apartment; that call still needs the
    // CoUninitialize below.
    if (init != platform::S_OK && init != platform::S_FALSE) return false;
    platform::ShellLink link;
    // As with the shell's object, only the save's answer decides.
    (void)link.SetPath(target.c_str());
    (void)link.SetWorkingDirectory(workingFolder.c_str());
    const platform::HRESULT saved = link.Save(linkPath.c_str());
    platform::CoUninitialize();
    return platform::SUCCEEDED(saved);
}

std::optional<std::wstring> DesktopFolder() {
    // The all-users desktop first; the user's own only when that folder cannot be had.
    for (const int csidl : {platform::CSIDL_COMMON_DESKTOPDIRECTORY, platform::CSIDL_DESKTOPDIRECTORY}) {
        PathBuffer folder{};
        if (platform::SUCCEEDED(
                platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, folder.data()))) {
            return std::wstring(folder.data());
        }
    }
    return std::nullopt;
}

// One shortcut as the journal wants it: recorded, made, committed.
bool RecordedShortcut(journal::CChangeJournal& journal, int slot, const std::wstring& target,
                      const std::wstring& folder, const std::wstring& name) {
    // Each RecordShortcut is closed by exactly one Commit, with the link path on success and
    // without one on failure.
    journal.RecordShortcut(slot, folder);
    const auto linkPath = CreateShortcut(target, folder, name);
    if (linkPath) {
        journal.Commit(true, *linkPath);
    } else {
        journal.Commit(false);
    }
    return linkPath.has_value();
}

}  // namespace

std::optional<std::wstring> CreateShortcut(const std::wstring& target, const std::wstring& folder,
                                           const std::optional<std::wstring>& name) {
    auto workingFolder = InBuffer(target);
    // PathRemoveFileSpecW fails when there is nothing to remove, as for a bare file name;
    // C:\Prog\app.exe leaves C:\Prog.
    if (!workingFolder || !platform::PathRemoveFileSpecW(workingFolder->data())) return std::nullopt;

    const std::wstring linkName = name ? *name : NameOfTarget(target);
    auto linkPath = InBuffer(folder);
    if (!linkPath || !platform::PathAppendW(linkPath->data(), linkName.c_str())) return std::nullopt;
    // The extension comes after the join, so the length is checked again: a joined path of 257
    // characters becomes 261 and is refused.
    std::wstring path = std::wstring(linkPath->data()) + std::wstring(kLinkExtension);
    if (path.size() >= platform::MAX_PATH) return std::nullopt;

    if (!SaveLink(target, workingFolder->data(), path)) return std::nullopt;
    return path;
}

bool CreateShortcuts(const app::InstallState& state, const ExtractedPrograms& programs,
                     journal::CChangeJournal& journal) {
    const std::wstring productName(app::kProductDisplayNameWithVersion);
    bool allCreated = true;
    // Every shortcut asked for is tried even after one fails; &= only gathers the results.
    if (state.menuShortcut) {
        allCreated &= RecordedShortcut(journal, MenuProduct, programs.mainProgram, state.shortcutFolder, productName);
        const std::wstring uninstallName = app::FormatText(kUninstallNameText, std::wstring(app::kProductName));
        allCreated &=
            RecordedShortcut(journal, MenuUninstaller, programs.uninstaller, state.shortcutFolder, uninstallName);
    }
    if (state.desktopShortcut) {
        const auto desktop = DesktopFolder();
        // Without a desktop folder the && stops before RecordedShortcut, so nothing reaches the
        // journal and the result turns false.
        allCreated &= desktop && RecordedShortcut(journal, DesktopProduct, programs.mainProgram, *desktop, productName);
    }
    return allCreated;
}

}  // namespace engine
