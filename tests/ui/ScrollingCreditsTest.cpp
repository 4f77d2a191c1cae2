/*
 * Checks the scrolling credits without waiting on a timer: the tests split text into lines, choose
 * speeds, and call Step by hand to move the picture one pixel at a time. Positions are read from
 * rendered images by searching for the ink colour, so the text has to be drawn without smoothing.
 * The last test renders the widget's own drawing over blue to measure how solid the edges are.
 */
#include "ui/ScrollingCredits.h"

#include <gtest/gtest.h>

#include "tests/ui/QtTestEnvironment.h"
#include "ui/Colour.h"
#include "ui/Text.h"

namespace nimla::ui {
namespace {

TEST(ScrollingCredits, SplitsAtTheDelimiterAndStepsOverDoubleByteCharacters)
{
    struct Case {
        const char* text;
        char delimiter;
        QStringList lines;
    };
    // 0x81 0x7C is one GBK character whose second byte is '|'.
    const Case cases[] = {
        {"a\nb\n\nc", '\n', {u"a"_qs, u"b"_qs, u""_qs, u"c"_qs}},
        {"标定\n工具\n", '\n', {u"标定"_qs, u"工具"_qs, u""_qs}},
        {"A\x81\x7C|B", '|', {fromGbk("A\x81\x7C"), u"B"_qs}},
        {"", '\n', {u""_qs}},
    };
    // Empty pieces are kept: a trailing delimiter yields a last empty line, and an empty text
    // yields one empty line, not none.
    for (const Case& c : cases) {
        ScrollingCredits credits;
        credits.SetCredits(c.text, c.delimiter);
        EXPECT_EQ(credits.Lines(), c.lines) << c.text;
    }
}

TEST(ScrollingCredits, MiddleSpeedIsSelectableWithoutChangingItsValue)
{
    ScrollingCredits credits;
    credits.SetSpeed(ScrollingCredits::Fast, 5);
    // Selects Middle but ignores the 0, whereas the call for Fast both selects and stores its 5.
    credits.SetSpeed(ScrollingCredits::Middle, 0);
    EXPECT_EQ(credits.CurrentSpeed(), ScrollingCredits::Middle);
    EXPECT_EQ(credits.Interval(ScrollingCredits::Middle), ScrollingCredits::kMiddleInterval);
    EXPECT_EQ(credits.Interval(ScrollingCredits::Fast), 5);
    EXPECT_FALSE(credits.IsScrolling());
    credits.StartScrolling();
    EXPECT_TRUE(credits.IsScrolling());
    credits.StopScrolling();
    EXPECT_FALSE(credits.IsScrolling());
}

TEST(ScrollingCredits, TextMovesUpOnePixelPerStepAndWraps)
{
    ScrollingCredits credits;
    credits.resize(200, 100);
    credits.SetBackgroundColour(Rgb(200, 200, 200));
    credits.SetTextColour(Rgb(0, 0, 0));
    QFont font = credits.font();
    font.setPixelSize(14);
    // Smoothed glyph edges would not match the exact ink colour.
    font.setStyleStrategy(QFont::NoAntialias);
    credits.setFont(font);
    credits.SetCredits("NIMLA\nCALIB", '\n');

    const QColor ink(0, 0, 0);
    EXPECT_TRUE(test::BoundsOf(test::Render(credits), ink).isNull());  // starts below the bottom edge
    for (int i = 0; i < 40; ++i)
        credits.Step();
    const QRect at40 = test::BoundsOf(test::Render(credits), ink);
    ASSERT_FALSE(at40.isNull());
    for (int i = 0; i < 15; ++i)
        credits.Step();
    // Both lines must be fully in view after 40 steps; a line still entering would make the box
    // grow instead of shift.
    EXPECT_EQ(test::BoundsOf(test::Render(credits), ink), at40.translated(0, -15));

    const int period = credits.Period();
    // One round is the widget's height plus both lines: a line height of 17 gives 134 steps.
    EXPECT_EQ(period, 100 + 2 * credits.LineHeight());
    while (credits.ScrollOffset() != 0)
        credits.Step();
    EXPECT_TRUE(test::BoundsOf(test::Render(credits), ink).isNull());
}

TEST(ScrollingCredits, EdgeGradientFadesTheBackgroundInAtTopAndBottom)
{
    ScrollingCredits credits;
    credits.resize(80, 80);
    credits.SetBackgroundColour(Rgb(200, 200, 200));
    credits.SetTransparent(true);
    credits.SetGradient(ScrollingCredits::kGradientEdges);
    // Without the window background the widget's own drawing alone shows.
    auto render = [&] {
        QImage image(credits.size(), QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        credits.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage image = render();
    // Grey 200 over blue at opacity a gives red 200a and blue 255 - 55a, so red above 180 means
    // more than 90 percent solid.
    EXPECT_GT(QColor(image.pixel(40, 0)).red(), 180);  // nearly solid at the top edge
    EXPECT_LT(QColor(image.pixel(40, 0)).blue(), 210);
    EXPECT_GT(QColor(image.pixel(40, 79)).red(), 150);  // nearly solid at the bottom edge
    EXPECT_EQ(QColor(image.pixel(40, 40)), QColor(0, 0, 255));  // transparent middle
    credits.SetGradient(ScrollingCredits::kGradientNone);
    EXPECT_EQ(QColor(render().pixel(40, 0)), QColor(0, 0, 255));
}

}  // namespace
}  // namespace nimla::ui
