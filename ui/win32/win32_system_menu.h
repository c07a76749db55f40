// The window's own system menu: the logic appends, changes, deletes and
// greys its entries by command identifier.
#pragma once

#include <string>

#include "ui/win32/win32_api.h"

namespace ui {

class SystemMenu {
public:
    // The menu of `window`; none when the window has no system menu.
    explicit SystemMenu(HWND window);

    bool Exists() const { return menu_ != nullptr; }
    void AppendSeparator();
    // Appends an entry, or changes the text of the entry with this command.
    void SetEntry(int command, const std::wstring& text);
    void DeleteEntry(int command);
    void EnableEntry(int command, bool enabled);

private:
    bool HasEntry(int command) const;

    HMENU menu_;
};

}  // namespace ui
