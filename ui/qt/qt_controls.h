// Qt widgets from dialog templates: each item of a layout becomes the widget
// of its kind, named by its control id in decimal (unnamed items get no
// name) and placed at its rectangle in pixels.
#pragma once

#include <QWidget>

#include "platform/dialog_template.h"

namespace ui {

// The widget for one item, a child of `window`; a plain widget for a class
// the layouts do not use.
QWidget* CreateControl(const platform::DialogItem& item, QWidget& window);

// Every item of `layout` as children of `window`, in template order (which
// is also the tab order). Option buttons from one that starts a group up to
// the next group start share an exclusive button group.
void BuildControls(QWidget& window, const platform::DialogTemplate& layout);

// The size of the widget the template's rectangle gives; for a list, whose
// template height includes its opened list, the closed height.
QSize ControlSize(const QWidget& widget, const platform::DialogItem& item);

}  // namespace ui
