// Dialog units to pixels: the one conversion every view uses to place the
// frame, its pages and their controls from the dialog templates.
//
// A dialog unit is a quarter of the dialog font's average character width
// horizontally and an eighth of its character height vertically. The base
// units are fixed at those of the dialogs' font, "MS Shell Dlg" at 8 points
// on a 96-DPI screen: 6 pixels wide, 13 high. So the frame's banner control,
// 58 x 105 units, is exactly its 87 x 171-pixel picture.
#pragma once

#include "platform/dialog_template.h"
#include "ui/view.h"

namespace ui {

inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// number * numerator / denominator (denominator > 0) rounded to the nearest
// integer, halves away from zero, without overflow in between.
int MulDiv(int number, int numerator, int denominator);

// Horizontal and vertical lengths or positions in dialog units, in pixels.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// A template's rectangle in pixels of its window's client area. Position and
// size are each converted, as the system's dialog manager does, so a control
// has the same size in pixels wherever it stands.
Rect DialogToPixels(const platform::DialogRect& rect);

}  // namespace ui
