// The frame's system menu. Qt cannot reach the window manager's own menu, so
// the frame carries one of its own with the system's entries (Restore, Move,
// Size, Minimise, Maximise, Close, by their system command numbers); the
// logic appends, deletes and greys entries of it by command as it would on
// the system's menu.
#pragma once

#include <QMenu>
#include <QPoint>

#include <functional>
#include <map>

#include "ui/system_commands.h"

namespace ui {

class SystemMenu {
public:
    SystemMenu();

    // Appends an entry, or changes the text of the entry with this command.
    void SetEntry(int command, const QString& text);
    void AppendSeparator();
    void DeleteEntry(int command);
    void EnableEntry(int command, bool enabled);
    // nullptr when the menu has no entry with this command.
    QAction* Entry(int command) const;

    // Reports the opening, then shows the menu at `at` (screen coordinates).
    void Popup(const QPoint& at);

    QMenu& Menu() { return menu_; }

    // Called when the menu is about to open, and with the command of the
    // entry chosen.
    std::function<void()> onOpening;
    std::function<void(int command)> onCommand;

private:
    QMenu menu_;
    std::map<int, QAction*> entries_;  // owned by the menu
};

// What the system does for its own commands: restores, moves, sizes,
// minimises or maximises the window (a window of fixed size keeps its normal
// size), or asks it to close. Other commands do nothing.
void PerformSystemCommand(QWidget& window, int command);

}  // namespace ui
