#include "presentation/CreditsScroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimla::presentation {
namespace {

TEST(SplitCreditLines, AtTheDelimiterSteppingOverDoubleByteCharacters)
{
    struct Case {
        std::string text;
        char delimiter;
        std::vector<std::string> lines;
    };
    // 0x81 0x7C is one GBK character whose second byte is '|'.
    const Case cases[] = {
        {"a\nb\n\nc", '\n', {"a", "b", "", "c"}},
        {"标定\n工具\n", '\n', {"标定", "工具", ""}},
        {"A\x81\x7C|B", '|', {"A\x81\x7C", "B"}},
        {"", '\n', {""}},
        // A lead byte at the very end stands alone.
        {"x\x81", '\n', {"x\x81"}},
        // Up to the first zero byte, as the text the window is given ends there.
        {std::string("a|b\0c|d", 7), '|', {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCreditLines(c.text, c.delimiter), c.lines) << c.text;
}

TEST(CreditsScroll, TheTextEntersAtTheBottomMovesUpAndStartsAgain)
{
    // A 100-pixel area, two lines of 17.
    const int period = CreditsPeriod(100, 17, 2);
    EXPECT_EQ(period, 134);
    EXPECT_EQ(CreditLineTop(100, 0, 17, 0), 100);
    EXPECT_FALSE(CreditLineShows(100, 17, 100));  // just below the bottom edge
    EXPECT_TRUE(CreditLineShows(CreditLineTop(100, 1, 17, 0), 17, 100));
    EXPECT_EQ(CreditLineTop(100, 40, 17, 1), 77);

    int offset = 0;
    int steps = 0;
    do {
        offset = NextCreditsOffset(offset, period);
        ++steps;
    } while (offset != 0);
    EXPECT_EQ(steps, period);
    // One step before the wrap the last line's bottom row still shows; at the
    // period it has left the top.
    EXPECT_TRUE(CreditLineShows(CreditLineTop(100, period - 1, 17, 1), 17, 100));
    EXPECT_FALSE(CreditLineShows(CreditLineTop(100, period, 17, 1), 17, 100));
}

TEST(CreditsScroll, FadeBandsAreAnEighthOfTheHeight)
{
    EXPECT_EQ(CreditsFadeBand(80), 10);
    EXPECT_EQ(CreditsFadeBand(7), 0);
    EXPECT_EQ(CreditsFadeBand(0), 0);
    EXPECT_EQ(CreditsFadeBand(-16), 0);
}

// Solid at the edge, gone at the band's end and beyond, never more than
// solid: a row outside the band must not be tinted.
TEST(CreditsScroll, FadeAlphaFallsFromTheEdgeToTheBandsEnd)
{
    struct Case {
        int distance;
        int band;
        int alpha;
    };
    const Case cases[] = {
        {0, 10, 255}, {1, 10, 229}, {5, 10, 127}, {9, 10, 25}, {10, 10, 0}, {11, 10, 0},
        {-1, 10, 0}, {0, 0, 0}, {0, 1, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreditsFadeAlpha(c.distance, c.band), c.alpha) << c.distance << " in " << c.band;
}

}  // namespace
}  // namespace nimla::presentation
