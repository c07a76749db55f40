/*
 * Converts dialog-template units to pixels with fixed base units, rounding each coordinate and
 * length through MulDiv.
 */
#include "ui/dialog_units.h"

namespace ui {

int MulDiv(int number, int numerator, int denominator) {
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    // Rounds the magnitude and then restores the sign, so halves go away from zero: 3*6/4 = 4.5
    // gives 5, and -3*6/4 gives -5.
    const long long rounded = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
}

int DialogUnitsToPixelsX(int units) { return MulDiv(units, kDialogBaseUnitX, 4); }

int DialogUnitsToPixelsY(int units) { return MulDiv(units, kDialogBaseUnitY, 8); }

Rect DialogToPixels(const platform::DialogRect& rect) {
    const int left = DialogUnitsToPixelsX(rect.x);
    const int top = DialogUnitsToPixelsY(rect.y);
    return Rect{left, top, left + DialogUnitsToPixelsX(rect.cx), top + DialogUnitsToPixelsY(rect.cy)};
}

}  // namespace ui
