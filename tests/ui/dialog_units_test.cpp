// Dialog units to pixels through the dialog font's base units (6 x 13).

#include "ui/dialog_units.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(DialogUnits, MulDivRoundsToNearestWithHalvesAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {3, 6, 4, 5},        // 4.5
        {-3, 6, 4, -5},      // -4.5
        {5, 1, 4, 1},        // 1.25
        {-5, 1, 4, -1},      // -1.25
        {7, 1, 4, 2},        // 1.75
        {0, 13, 8, 0},
        {INT_MAX, 2, 2, INT_MAX},  // no overflow in between
        {INT_MIN, 3, 3, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(DialogUnits, HorizontalQuartersAndVerticalEighthsOfTheBaseUnits) {
    EXPECT_EQ(ui::DialogUnitsToPixelsX(4), 6);
    EXPECT_EQ(ui::DialogUnitsToPixelsX(1), 2);  // 1.5
    EXPECT_EQ(ui::DialogUnitsToPixelsX(273), 410);  // 409.5: the frame's client width
    EXPECT_EQ(ui::DialogUnitsToPixelsY(8), 13);
    EXPECT_EQ(ui::DialogUnitsToPixelsY(1), 2);  // 1.625
    EXPECT_EQ(ui::DialogUnitsToPixelsY(139), 226);  // 225.875: the frame's client height
}

// Position and size are converted each on its own, as the dialog manager does,
// so the banner's picture control is exactly the picture's 87 x 171 pixels.
TEST(DialogUnits, RectanglesConvertPositionAndSize) {
    EXPECT_EQ(ui::DialogToPixels({3, 3, 58, 105}), (ui::Rect{5, 5, 92, 176}));
    // Left of the client area (the banner's background): rounded away from zero.
    EXPECT_EQ(ui::DialogToPixels({-3, 0, 67, 112}), (ui::Rect{-5, 0, 96, 182}));
    EXPECT_EQ(ui::DialogToPixels({0, 0, 0, 0}), (ui::Rect{0, 0, 0, 0}));
}

}  // namespace
