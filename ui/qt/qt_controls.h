// Qt widgets from dialog templates: each item of a layout becomes the widget
// of its kind, named by its control id in decimal (unnamed items get no
// name) and placed at its rectangle in pixels.
#pragma once

#include <QFont>
#include <QSize>
#include <QWidget>

#include <optional>

#include "platform/dialog_template.h"

namespace ui {

// The layout of dialog resource `dialogId` of the running executable;
// nullopt when it has none or cannot read it.
std::optional<platform::DialogTemplate> LoadLayout(int dialogId);

// The layout's font at its size on a 96-DPI screen, which the dialog units
// are reckoned from; a typeface the host lacks falls back to its sans serif.
QFont DialogFont(const platform::DialogTemplate& layout);

// The client size the layout gives, in pixels.
QSize LayoutSize(const platform::DialogTemplate& layout);

// The widget for one item, a child of `window`; a plain widget for a class
// the layouts do not use.
QWidget* CreateControl(const platform::DialogItem& item, QWidget& window);

// Every item of `layout` as children of `window`, in template order (which
// is also the tab order). Option buttons from one that starts a group up to
// the next group start share an exclusive button group.
void BuildControls(QWidget& window, const platform::DialogTemplate& layout);

// Shows the text in the widget the way its kind shows one: a button's label,
// a static's text, an edit field's content, a group box's title; a window's
// caption for any other widget.
void SetWidgetText(QWidget& widget, const QString& text);

// The size of the widget the template's rectangle gives; for a list, whose
// template height includes its opened list, the closed height.
QSize ControlSize(const QWidget& widget, const platform::DialogItem& item);

}  // namespace ui
