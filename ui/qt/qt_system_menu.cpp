/*
 * Builds the frame's own system menu as a QMenu whose actions are keyed by system command number,
 * and performs the window's side of those commands. The constructor lays out the standard entries
 * in order; SetEntry, DeleteEntry and EnableEntry then work on them through the entries_ map, and
 * each entry's trigger forwards its command to onCommand. Popup calls onOpening before it shows
 * the menu, so a listener can grey or rename entries first. PerformSystemCommand is kept apart
 * from the menu, so the caller decides when the window itself reacts.
 */
#include "ui/qt/qt_system_menu.h"

#include <QAction>
#include <QWidget>
#include <QWindow>

namespace ui {

SystemMenu::SystemMenu() {
    menu_.setObjectName(QStringLiteral("systemMenu"));
    SetEntry(kRestoreCommand, QStringLiteral("&Restore"));
    SetEntry(kMoveCommand, QStringLiteral("&Move"));
    SetEntry(kSizeCommand, QStringLiteral("&Size"));
    SetEntry(kMinimizeCommand, QStringLiteral("Mi&nimize"));
    SetEntry(kMaximizeCommand, QStringLiteral("Ma&ximize"));
    AppendSeparator();
    SetEntry(kCloseCommand, QStringLiteral("&Close\tAlt+F4"));
}

void SystemMenu::SetEntry(int command, const QString& text) {
    if (QAction* entry = Entry(command)) {
        entry->setText(text);
        return;
    }
    QAction* entry = menu_.addAction(text);
    entry->setData(command);
    // The connection's context is menu_, so it ends with the menu. onCommand is read when the
    // entry is triggered, so it may be set after the entry exists.
    QObject::connect(entry, &QAction::triggered, &menu_, [this, command] {
        if (onCommand) onCommand(command);
    });
    entries_[command] = entry;
}

void SystemMenu::AppendSeparator() { menu_.addSeparator(); }

void SystemMenu::DeleteEntry(int command) {
    const auto found = entries_.find(command);
    if (found == entries_.end()) return;
    menu_.removeAction(found->second);
    // The action is deleted later rather than at once, so it is still valid if this runs inside
    // the handling of that action's own triggered signal.
    found->second->deleteLater();
    entries_.erase(found);
}

void SystemMenu::EnableEntry(int command, bool enabled) {
    if (QAction* entry = Entry(command)) entry->setEnabled(enabled);
}

QAction* SystemMenu::Entry(int command) const {
    const auto found = entries_.find(command);
    return found == entries_.end() ? nullptr : found->second;
}

void SystemMenu::Popup(const QPoint& at) {
    if (onOpening) onOpening();
    menu_.popup(at);
}

void PerformSystemCommand(QWidget& window, int command) {
    QWindow* handle = window.windowHandle();
    switch (command) {
        case kRestoreCommand: window.showNormal(); break;
        case kMinimizeCommand: window.showMinimized(); break;
        case kMaximizeCommand: window.showMaximized(); break;
        case kCloseCommand: window.close(); break;
        case kMoveCommand:
            if (handle != nullptr) handle->startSystemMove();
            break;
        case kSizeCommand:
            // Equal minimum and maximum sizes mean a fixed-size window, such as the frame after
            // setFixedSize, so Size starts no resize there.
            if (handle != nullptr && window.minimumSize() != window.maximumSize()) {
                handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
            }
            break;
        default: break;
    }
}

}  // namespace ui
