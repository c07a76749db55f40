// Running a modal dialog of the Qt view, with a hook for the moment it has
// opened: the screenshots and the script that drives the windows act then.
#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

namespace ui {

using WhenOpened = std::function<void(QWidget&)>;

// Shows the dialog modally; `whenOpened` runs once, inside the dialog's own
// event loop, after it is shown.
inline int ExecModal(QDialog& dialog, const WhenOpened& whenOpened) {
    if (whenOpened) QTimer::singleShot(0, &dialog, [&dialog, whenOpened] { whenOpened(dialog); });
    return dialog.exec();
}

}  // namespace ui
