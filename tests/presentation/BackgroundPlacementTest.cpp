#include "presentation/BackgroundPlacement.h"

#include <gtest/gtest.h>

namespace nimla::presentation {
namespace {

TEST(BackgroundPlacement, OnlyModesZeroToTwoAreTaken)
{
    struct Case {
        int current, requested, expected;
    };
    const Case cases[] = {
        {BackgroundTile, BackgroundStretch, BackgroundStretch},
        {BackgroundStretch, 3, BackgroundStretch},
        {BackgroundCentre, -1, BackgroundCentre},
        {BackgroundStretch, 1000, BackgroundStretch},
        {BackgroundStretch, BackgroundTile, BackgroundTile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextBackgroundMode(c.current, c.requested), c.expected) << c.current << " <- " << c.requested;
}

TEST(BackgroundPlacement, TilesCoverTheAreaAndCutTheLastRowAndColumn)
{
    struct Case {
        int w, h, W, H;
        TileGrid expected;
    };
    const Case cases[] = {
        {550, 345, 1100, 700, {2, 3}},  // the main window's bitmap: the third row shows 10 lines
        {550, 345, 1100, 690, {2, 2}},  // exactly two rows
        {550, 345, 1101, 691, {3, 3}},
        {550, 345, 300, 200, {1, 1}},   // larger than the client area
        {7, 5, 40, 23, {6, 5}},
        {550, 345, 0, 0, {0, 0}},       // minimised
        {0, 345, 1100, 700, {0, 0}},    // a bitmap of no width would never advance
        {550, -1, 1100, 700, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileBackground(c.w, c.h, c.W, c.H), c.expected) << c.w << "x" << c.h << " on " << c.W << "x" << c.H;
}

TEST(BackgroundPlacement, CentredOnlyWhereTheBitmapIsSmaller)
{
    struct Case {
        int w, h, W, H;
        BitmapOrigin expected;
    };
    const Case cases[] = {
        {101, 61, 700, 500, {299, 219}},  // (700 - 101) / 2 truncates
        {550, 345, 300, 200, {0, 0}},     // larger: top-left
        {100, 345, 700, 100, {300, 0}},   // only narrower
        {700, 100, 700, 500, {0, 200}},   // as wide as the area: x 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentreBackground(c.w, c.h, c.W, c.H), c.expected) << c.w << "x" << c.h << " on " << c.W << "x" << c.H;
}

}  // namespace
}  // namespace nimla::presentation
