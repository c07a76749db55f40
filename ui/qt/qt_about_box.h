// The About box in a Qt window, built from its dialog layout with the
// logic's texts in place of the layout's.
#pragma once

#include <QWidget>

#include "ui/qt/qt_modal.h"
#include "ui/view.h"

namespace ui {

// Shows the box modally until its OK button (or Escape, or the close box)
// closes it. Without its layout the box shows the logic's texts alone.
void RunAboutDialog(QWidget* owner, const AboutBox& box, const WhenOpened& whenOpened = {});

}  // namespace ui
