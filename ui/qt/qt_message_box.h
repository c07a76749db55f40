// Message boxes in Qt windows: the texts, icon, buttons and preselected
// button of the request, answering the button pressed.
#pragma once

#include <QWidget>

#include "app/message_boxes.h"
#include "ui/qt/qt_modal.h"

namespace ui {

// Closing the box without a button (Escape, where the system allows it)
// answers Cancel or the only OK.
app::MessageResult RunMessageBox(QWidget* owner, const app::MessageBoxRequest& request,
                                 const WhenOpened& whenOpened = {});

}  // namespace ui
