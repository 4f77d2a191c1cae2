#include "presentation/DialogUnits.h"

#include <gtest/gtest.h>

#include "presentation/MulDiv.h"

namespace nimla::presentation {
namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroIn64Bits)
{
    struct Case {
        int a, b, c;
        int expected;
    };
    const Case cases[] = {
        {20, 34, 20, 34},
        {7, 3, 2, 11},                 // 10.5 rounds up
        {-7, 3, 2, -11},               // and away from zero below
        {7, 3, -2, -11},               // a negative divisor flips the sign
        {-7, -3, -2, -11},
        {1 << 30, 4, 8, 1 << 29},      // the product needs 33 bits
        {5, 5, 0, -1},                 // no divisor
        {1 << 30, 8, 1, -1},           // a quotient beyond 32 bits
        {-(1 << 30), 8, 1, -1},
        {0, -5, 3, 0},
        {1, 1, 3, 0},                  // a third rounds down
        {2, 1, 3, 1},                  // two thirds round up
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(DialogUnits, ConvertLikeTheSystemDialogManager)
{
    struct Case {
        int x, y, cx, cy;
        DialogBaseUnits units;
        PixelRect expected;
    };
    // Quarter and eighth of the base units, each value rounded half up.
    const Case cases[] = {
        {567, 391, 567, 391, {6, 12}, {851, 587, 851, 587}},  // 3402/4 = 850.5, 4692/8 = 586.5
        {5, 6, 110, 25, {6, 12}, {8, 9, 165, 38}},
        {5, 6, 110, 25, {7, 14}, {9, 11, 193, 44}},
        {0, 0, 1, 1, {6, 12}, {0, 0, 2, 2}},  // 1.5 rounds up
        {411, 355, 21, 8, {8, 16}, {822, 710, 42, 16}},
        {-3, -5, 1, 1, {6, 12}, {-5, -8, 2, 2}},  // -4.5 and -7.5 round away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, c.units), c.expected) << c.x << "," << c.y;
}

TEST(DialogUnits, TheVerticalUnitRisesJustFarEnoughForTheLine)
{
    struct Case {
        int unitY, cy, lineHeight;
        int expected;
    };
    const Case cases[] = {
        {12, 15, 16, 12},  // 22.5 -> 23 pixels already hold a 16-pixel line
        {12, 8, 16, 16},   // 8 units are exactly one unit's height
        {12, 8, 12, 12},
        {12, 15, 24, 13},  // 15 x 13 / 8 = 24.4
        {12, 0, 40, 12},   // no height: nothing to fit
        {12, 8, 1 << 30, 1 << 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitVerticalUnitToLine(c.unitY, c.cy, c.lineHeight), c.expected)
            << c.cy << " units, line " << c.lineHeight;
}

TEST(DialogUnits, ALineNoUnitCanReachEndsTheSearch)
{
    // 16 units: the pixel height passes 2^31 before it reaches INT_MAX's
    // neighbourhood by whole steps of 2; the search stops there, not never.
    const int unit = FitVerticalUnitToLine(12, 16, 2147483647);
    EXPECT_EQ(MulDiv(16, unit, 8), -1);
    EXPECT_EQ(MulDiv(16, unit - 1, 8), 2147483646);
}

}  // namespace
}  // namespace nimla::presentation
