/*
 * Shortcut page. Create finds the Start-menu base folder once. The page then shows the state's
 * menu folder relative to that base, and on save it turns the typed text back into a full path.
 * The folder field and browse button are enabled only while the menu box is checked, both after
 * loading and after each click on the box. Browsing saves first, runs a chooser limited to the
 * Start-menu programs, and reloads the page from the pick.
 */
#include "ui/dlg_shortcut.h"

#include <array>

#include "app/texts.h"
#include "platform/error.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "ui/page_dialogs.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr int kMenuGroup = 1012;
constexpr int kMenuBox = 1011;
constexpr int kFolderField = 1007;
constexpr int kBrowseButton = 1006;
constexpr int kDesktopBox = 1010;

std::wstring ShellFolder(int csidl) {
    std::array<wchar_t, platform::MAX_PATH> buffer{};
    if (platform::FAILED(
            platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, buffer.data()))) {
        // A failing call gives an empty string, which Create reads as not found.
        return {};
    }
    // Forces a terminator into the last slot so the returned string never runs past the buffer.
    buffer.back() = L'\0';
    return buffer.data();
}

}  // namespace

std::wstring MenuFolderText(const std::wstring& baseFolder, const std::wstring& folder) {
    return RelativeFolderPath(baseFolder, folder);
}

// A full path in the text replaces the base.
std::wstring MenuFolderPath(const std::wstring& baseFolder, const std::wstring& text) {
    if (platform::IsAbsolutePath(text)) return platform::GetFullPath(text);
    // A relative text such as Programs\Tool is joined to the base before the result goes through
    // GetFullPath.
    return platform::GetFullPath(platform::JoinPath(baseFolder, text));
}

CDlgShortcut::CDlgShortcut(View& view, app::MessageBoxes& boxes, app::InstallState& state)
    : controls_(view, kShortcutPage), boxes_(boxes), state_(state) {}

void CDlgShortcut::Create() {
    baseFolder_ = ShellFolder(platform::CSIDL_COMMON_STARTMENU);
    // The all-users Start menu is preferred and the user's own is the fallback; if both fail, the
    // base stays empty.
    if (baseFolder_.empty()) baseFolder_ = ShellFolder(platform::CSIDL_STARTMENU);
    // Loading needs baseFolder_ to be set first, and FollowMenuBox reads the box that loading has
    // just checked.
    ExchangeData(false);
    FollowMenuBox();
}

void CDlgShortcut::LoadTexts() {
    controls_.SetText(kMenuGroup, app::Text(9));
    controls_.SetText(kMenuBox, app::Text(112));
    controls_.SetText(kBrowseButton, app::Text(8));
    controls_.SetText(kDesktopBox, app::Text(113));
    controls_.SetText(kStatusLine, app::FormatText(106, app::Text(6)));
}

void CDlgShortcut::Stretch(int dx, int dy) {
    for (const int id : {kMenuGroup, kMenuBox, kFolderField, kDesktopBox}) controls_.WidenBy(id, dx);
    controls_.MoveRightBy(kBrowseButton, dx);
    controls_.WidenAndMoveDownBy(kStatusLine, dx, dy);
}

bool CDlgShortcut::ExchangeData(bool save) {
    View& view = controls_.view();
    if (!save) {
        view.SetChecked(controls_(kDesktopBox), state_.desktopShortcut);
        view.SetChecked(controls_(kMenuBox), state_.menuShortcut);
        view.SetTextLimit(controls_(kFolderField), kFolderFieldLimit);
        controls_.SetText(kFolderField, MenuFolderText(baseFolder_, state_.shortcutFolder));
        return true;
    }
    // An overlong text refuses the save before any state changes.
    if (RefuseOverlongFolder(view, boxes_, controls_(kFolderField))) return false;
    state_.desktopShortcut = view.IsChecked(controls_(kDesktopBox));
    state_.menuShortcut = view.IsChecked(controls_(kMenuBox));
    // The text is stored back as a full path built on the base.
    state_.shortcutFolder = MenuFolderPath(baseFolder_, controls_.Text(kFolderField));
    return true;
}

void CDlgShortcut::OnControlEvent(int controlId, ControlEvent event) {
    // Only clicks matter: the menu box toggles the folder controls, and the button opens the
    // chooser.
    if (event != ControlEvent::Clicked) return;
    if (controlId == kMenuBox) FollowMenuBox();
    if (controlId == kBrowseButton) Browse();
}

void CDlgShortcut::FollowMenuBox() {
    View& view = controls_.view();
    // Reads the box as shown, not the state's menuShortcut, so the controls follow unsaved clicks.
    const bool menu = view.IsChecked(controls_(kMenuBox));
    view.EnableControl(controls_(kFolderField), menu);
    view.EnableControl(controls_(kBrowseButton), menu);
}

void CDlgShortcut::Browse() {
    ExchangeData(true);
    FolderChooser chooser = MakeFolderChooser(controls_.view(), boxes_);
    const StartMenuChoice chosen =
        chooser.RunInStartMenuPrograms(app::Text(112), state_.shortcutFolder, ProductFolderName());
    // An empty path leaves the state and the page as they were.
    if (chosen.path.empty()) return;
    state_.shortcutFolder = chosen.path;
    ExchangeData(false);
}

}  // namespace ui
