#include "presentation/TitleStrip.h"

#include <gtest/gtest.h>

#include <vector>

#include "presentation/MulDiv.h"

namespace nimla::presentation {
namespace {

TEST(GradientBands, DefaultWhiteToBlackHas255BandsEndingOneStepShortOfBlack)
{
    const GradientBands bands(510, kTitleStripGradientStart, kTitleStripGradientEnd);
    ASSERT_EQ(bands.Count(), 255);
    EXPECT_EQ(bands[0].left, 0);
    EXPECT_EQ(bands[0].colour, Rgb(255, 255, 255));
    EXPECT_EQ(bands[1].colour, Rgb(254, 254, 254));
    EXPECT_EQ(bands[254].colour, Rgb(1, 1, 1));
    EXPECT_EQ(bands[254].right, 510);
    // The bands cover the width edge to edge, without gap or overlap.
    for (int i = 1; i < bands.Count(); ++i)
        EXPECT_EQ(bands[i].left, bands[i - 1].right) << i;
}

TEST(GradientBands, EdgesAndColoursTruncateInSinglePrecision)
{
    struct Band {
        int left, right;
        std::uint32_t colour;
    };
    struct Case {
        const char* name;
        int width;
        std::uint32_t start, end;
        std::vector<Band> expected;
    };
    const Case cases[] = {
        // 3 bands over 10 pixels: edges trunc(i * 3.333) = 0, 3, 6, 10.
        {"red up", 10, Rgb(10, 100, 0), Rgb(13, 100, 0),
         {{0, 3, Rgb(10, 100, 0)}, {3, 6, Rgb(11, 100, 0)}, {6, 10, Rgb(12, 100, 0)}}},
        // The largest difference sets the count; the others step by fractions.
        {"mixed", 4, Rgb(0, 0, 0), Rgb(4, 2, 0),
         {{0, 1, Rgb(0, 0, 0)}, {1, 2, Rgb(1, 0, 0)}, {2, 3, Rgb(2, 1, 0)}, {3, 4, Rgb(3, 1, 0)}}},
        // Downward steps truncate toward zero: 9 - 1/3 and 9 - 2/3 are both 8.
        {"blue down", 3, Rgb(0, 0, 9), Rgb(3, 0, 8),
         {{0, 1, Rgb(0, 0, 9)}, {1, 2, Rgb(1, 0, 8)}, {2, 3, Rgb(2, 0, 8)}}},
        // Narrower than the band count: bands of no width.
        {"narrow", 1, Rgb(0, 0, 0), Rgb(3, 0, 0), {{0, 0, Rgb(0, 0, 0)}, {0, 0, Rgb(1, 0, 0)}, {0, 1, Rgb(2, 0, 0)}}},
        {"equal colours", 50, Rgb(7, 8, 9), Rgb(7, 8, 9), {}},
    };
    for (const Case& c : cases) {
        const GradientBands bands(c.width, c.start, c.end);
        ASSERT_EQ(bands.Count(), static_cast<int>(c.expected.size())) << c.name;
        for (int i = 0; i < bands.Count(); ++i) {
            const Band& want = c.expected[static_cast<std::size_t>(i)];
            EXPECT_EQ(bands[i].left, want.left) << c.name << " band " << i;
            EXPECT_EQ(bands[i].right, want.right) << c.name << " band " << i;
            EXPECT_EQ(bands[i].colour, want.colour) << c.name << " band " << i;
        }
    }
}

TEST(GradientEndFor, RunsToColourMinusOneAsA32BitNumber)
{
    struct Case {
        std::uint32_t c;
        std::uint32_t end;
        int bands;
    };
    const Case cases[] = {
        {0x0000FFu, 0x0000FEu, 1},                  // one red step: nearly uniform
        {0u, 1u, 1},                                // black runs up to RGB(1, 0, 0)
        {0x010000u, 0x00FFFFu, 255},                // a borrow through both lower bytes
        {Rgb(200, 200, 200), Rgb(199, 200, 200), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GradientEndFor(c.c), c.end) << std::hex << c.c;
        EXPECT_EQ(GradientBands(100, c.c, GradientEndFor(c.c)).Count(), c.bands) << std::hex << c.c;
    }
}

TEST(FitTextHeight, HeightForAWideControlWidthForANarrowOne)
{
    struct Case {
        const char* name;
        int firstHeight, width, height, cx, cy;
        int expected;
    };
    const Case cases[] = {
        // 400 x 20 > 40 x 100: the height decides, less the 6-pixel margin.
        {"400 x 40", 20, 400, 40, 100, 20, 34},
        {"400 x 40, first 30", 30, 400, 40, 100, 20, MulDiv(30, 34, 20)},  // 51
        // 100 x 20 <= 100 x 100: the width decides, h x 100 / 100.
        {"100 x 100", 20, 100, 100, 100, 20, 20},
        {"narrow, rounded", 20, 50, 100, 60, 20, 17},  // 1000 / 60 = 16.67
        // An empty text (cx 0) takes the height branch.
        {"empty text", 20, 120, 30, 0, 24, 20},
        // No room for the margin: nothing to draw with.
        {"too low", 20, 400, 6, 100, 20, 0},
        {"lower still", 20, 400, 4, 100, 20, -2},
        // Nothing measured at all: MulDiv's -1.
        {"nothing measured", 20, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitTextHeight(c.firstHeight, c.width, c.height, c.cx, c.cy), c.expected) << c.name;
}

TEST(CentreText, IntegerDivisionTowardZero)
{
    EXPECT_EQ(CentreText(400, 40, 101, 21), (TextOrigin{149, 9}));
    EXPECT_EQ(CentreText(100, 30, 100, 30), (TextOrigin{0, 0}));
    // A text wider than the control starts left of it, symmetrically.
    EXPECT_EQ(CentreText(100, 30, 131, 35), (TextOrigin{-15, -2}));
}

}  // namespace
}  // namespace nimla::presentation
