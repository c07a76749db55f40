/*
 * Edits the window's system menu by command identifier. Each public method does nothing when the
 * window has no such menu.
 */
#include "ui/win32/win32_system_menu.h"
#include "ui/win32/win32_api.h"

namespace ui {

// FALSE asks for the menu the window actually uses, which can be changed, rather than restoring
// the default one.
SystemMenu::SystemMenu(HWND window) : menu_(window != nullptr ? GetSystemMenu(window, FALSE) : nullptr) {}

void SystemMenu::AppendSeparator() {
    if (menu_ != nullptr) AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
}

void SystemMenu::SetEntry(int command, const std::wstring& text) {
    if (menu_ == nullptr) return;
    const auto id = static_cast<UINT_PTR>(command);
    // An existing entry is changed where it stands; a new one goes at the end.
    if (HasEntry(command)) {
        ModifyMenuW(menu_, static_cast<UINT>(command), MF_BYCOMMAND | MF_STRING, id, text.c_str());
    } else {
        AppendMenuW(menu_, MF_STRING, id, text.c_str());
    }
}

void SystemMenu::DeleteEntry(int command) {
    if (menu_ != nullptr) DeleteMenu(menu_, static_cast<UINT>(command), MF_BYCOMMAND);
}

void SystemMenu::EnableEntry(int command, bool enabled) {
    if (menu_ != nullptr) {
        EnableMenuItem(menu_, static_cast<UINT>(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

bool SystemMenu::HasEntry(int command) const {
    // GetMenuState answers (UINT)-1 when no entry has this command.
    return GetMenuState(menu_, static_cast<UINT>(command), MF_BYCOMMAND) != static_cast<UINT>(-1);
}

}  // namespace ui
