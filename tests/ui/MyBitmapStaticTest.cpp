/*
 * Checks the gradient title strip at three levels: the static gradient painter on a plain image,
 * the fitting of text through PlaceText, and the whole widget as it paints itself. Most tests set
 * the strip up through its setters, take a picture with test::Render and look for exact colours
 * with test::BoundsOf, so the colours are chosen not to collide with each other. Two tests guard
 * the repainting instead: one compares the widget's picture with a fresh PaintContent after each
 * change, the other counts paint events. In both of these the steps build on the state left by the
 * step before.
 */
#include "ui/MyBitmapStatic.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "presentation/MulDiv.h"
#include "tests/ui/QtTestEnvironment.h"
#include "ui/Colour.h"

namespace nimla::ui {
namespace {

// Serves as the fill under a gradient; a pixel that still has this colour was not painted, which
// is how the equal-colours test sees that nothing was drawn.
const QColor kMagenta(255, 0, 255);
// The relief test searches for this colour without setting a text colour, so it relies on the
// strip starting with blue text.
const QColor kBlue(0, 0, 255);

QImage Gradient(int w, int h, std::uint32_t start, std::uint32_t end)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter painter(&image);
    MyBitmapStatic::DrawGradient(painter, w, h, start, end);
    return image;
}

TEST(MyBitmapStaticGradient, DefaultWhiteToBlackHas255BandsEndingAtOne)
{
    // The largest channel difference, 255, gives 255 bands of 510 / 255 = 2 pixels. Band i covers
    // x = 2i and 2i + 1 in grey 255 - i: x = 2 is band 1, grey 254, and x = 509 is band 254, grey
    // 1. The end colour itself is not reached.
    const QImage image = Gradient(510, 4, Rgb(255, 255, 255), Rgb(0, 0, 0));
    std::set<QRgb> colours;
    for (int x = 0; x < 510; ++x)
        colours.insert(image.pixel(x, 0));
    EXPECT_EQ(colours.size(), 255u);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 3), qRgb(254, 254, 254));
    EXPECT_EQ(image.pixel(509, 3), qRgb(1, 1, 1));
}

TEST(MyBitmapStaticGradient, BandEdgesAndColoursTruncateInSinglePrecision)
{
    // 3 bands over 10 pixels: edges trunc(i * 3.333) = 0, 3, 6, 10.
    const QImage image = Gradient(10, 2, Rgb(10, 100, 0), Rgb(13, 100, 0));
    // Red rises by one per band, from 10, and the last band is 10 + 2 = 12; the end value 13 is
    // never drawn. The leftover pixel of 10 / 3 falls to the last band, which is 4 wide.
    const int expectedRed[10] = {10, 10, 10, 11, 11, 11, 12, 12, 12, 12};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(image.pixel(x, 1), qRgb(expectedRed[x], 100, 0)) << x;

    // The largest channel difference sets the count; the others step by fractions.
    const QImage mixed = Gradient(4, 1, Rgb(0, 0, 0), Rgb(4, 2, 0));
    // Red differs by 4, so there are 4 bands of one pixel, and green steps by 2 / 4 = 0.5.
    // Rounding instead of truncating would turn the 1.5 at band 3 into 2.
    EXPECT_EQ(mixed.pixel(3, 0), qRgb(3, 1, 0));  // trunc(3 * 0.5) = 1
}

TEST(MyBitmapStaticGradient, EqualColoursDrawNoBand)
{
    // A largest difference of 0 means zero bands, so the division of the width by the band count
    // must not be relied on here; the fill has to survive up to all four edges.
    const QImage image = Gradient(50, 10, Rgb(7, 8, 9), Rgb(7, 8, 9));
    EXPECT_EQ(test::BoundsOf(image, kMagenta), QRect(0, 0, 50, 10));
}

TEST(MyBitmapStatic, SetBackgroundColourRunsToColourMinusOne)
{
    struct Case {
        std::uint32_t c;
        std::uint32_t end;
    };
    // The end is the whole colour number less one, not one less per channel. Red is the low byte,
    // so Rgb(200, 200, 200) loses one red step, while 0x010000 borrows through the lower bytes and
    // becomes 0x00FFFF. Black cannot go lower and ends at 1 instead of wrapping round.
    const Case cases[] = {{0x0000FFu, 0x0000FEu}, {0u, 1u}, {0x010000u, 0x00FFFFu}, {Rgb(200, 200, 200), Rgb(199, 200, 200)}};
    for (const Case& c : cases) {
        MyBitmapStatic strip;
        strip.SetBackgroundColour(c.c);
        EXPECT_EQ(strip.GradientStart(), c.c);
        EXPECT_EQ(strip.GradientEnd(), c.end) << std::hex << c.c;
    }
}

TEST(MyBitmapStatic, FitFillsTheHeightOfAWideControlAndTheWidthOfANarrowOne)
{
    MyBitmapStatic strip;
    strip.SetText("TITLE");
    MyBitmapStatic::TextPlacement probe;
    // Placed in a large square merely to read firstHeight, the font height the fit starts from.
    // The expectations below reuse it for other control sizes, so it must not depend on the size
    // passed in.
    ASSERT_TRUE(strip.PlaceText(1000, 1000, probe));
    const int h = probe.firstHeight;
    const QFontMetrics first(strip.TextFont());
    // The control sizes below are multiples of the text as measured here, so the test holds
    // whichever font the machine supplies.
    const int cx = first.horizontalAdvance(QStringLiteral("TITLE"));
    const int cy = first.height();

    // Relatively wider than the text (as 400 x 40 against 100 x 20): the height
    // decides, less the 6-pixel margin.
    MyBitmapStatic::TextPlacement wide;
    // Width is 4 times the text and height 2 times, so the height is the tighter limit. With h =
    // 20 and cy = 20 the second height is 20 * (40 - 6) / 20 = 34.
    ASSERT_TRUE(strip.PlaceText(4 * cx, 2 * cy, wide));
    EXPECT_EQ(wide.secondHeight, presentation::MulDiv(h, 2 * cy - 6, cy));
    // Relatively taller (as 100 x 100): the width decides, here h x cx / cx.
    MyBitmapStatic::TextPlacement tall;
    // Width is exactly the text's and height 5 times it, so the width is the tighter limit. No
    // margin is taken from the width, which leaves the first height unchanged.
    ASSERT_TRUE(strip.PlaceText(cx, 5 * cy, tall));
    EXPECT_EQ(tall.secondHeight, h);

    // The placement centres by integer division.
    const QFontMetrics second(strip.TextFont(wide.secondHeight));
    // Measured with the font of the second height, since that is the one drawn. A control 401 wide
    // with text 170 wide gives 231 / 2 = 115, the odd pixel going to the right.
    EXPECT_EQ(wide.x, (4 * cx - second.horizontalAdvance(QStringLiteral("TITLE"))) / 2);
    EXPECT_EQ(wide.y, (2 * cy - second.height()) / 2);
}

TEST(MyBitmapStatic, EmptyTextDrawsNothingOverTheBackground)
{
    MyBitmapStatic strip;
    strip.resize(120, 30);
    strip.SetBackgroundColour(Rgb(0, 200, 0));
    MyBitmapStatic::TextPlacement place;
    EXPECT_TRUE(strip.PlaceText(120, 30, place));
    // The null pixmap takes the place of the green gradient set above, and the 0 leaves the style
    // alone. Render fills its image with magenta first, so finding the window colour out to every
    // edge shows that it came from the widget.
    strip.SetBackgroundBitmap(QPixmap(), 0);
    const QImage image = test::Render(strip);
    // A bitmap that failed to load paints nothing: the dialog colour shows, and no text.
    EXPECT_EQ(test::BoundsOf(image, strip.palette().color(QPalette::Window)), QRect(0, 0, 120, 30));
}

TEST(MyBitmapStatic, ReliefShiftsTheTextByThreeAndDrawsTheLayersUnderIt)
{
    MyBitmapStatic strip;
    strip.resize(300, 60);
    // Each relief layer takes its colour from a palette role. Four distinct values, none of them
    // the text or background colour, let every layer be found by an exact match.
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Shadow, QColor(10, 10, 10));
    pal.setColor(QPalette::Light, QColor(250, 250, 250));
    pal.setColor(QPalette::Dark, QColor(90, 90, 90));
    pal.setColor(QPalette::Midlight, QColor(180, 180, 180));
    strip.setPalette(pal);
    strip.SetBackgroundColour(Rgb(255, 255, 200));  // uniform apart from one red step
    strip.SetText("NIMLA");

    strip.SetRelief(0);
    const QImage flat = test::Render(strip);
    // The same strip is rendered twice with nothing but the relief changed, so any difference
    // between the two pictures comes from it.
    strip.SetRelief(1);
    const QImage raised = test::Render(strip);

    const QRect flatText = test::BoundsOf(flat, kBlue);
    const QRect raisedText = test::BoundsOf(raised, kBlue);
    // Two null boxes would make the comparison below meaningless, so the test stops here when no
    // blue text was drawn at all.
    ASSERT_FALSE(flatText.isNull());
    EXPECT_EQ(raisedText, flatText.translated(3, 3));
    // A layer counts as drawn when at least one pixel of it stays visible beside the layers and
    // text painted over it.
    for (const QColor& layer : {QColor(10, 10, 10), QColor(250, 250, 250), QColor(90, 90, 90), QColor(180, 180, 180)}) {
        EXPECT_TRUE(test::BoundsOf(flat, layer).isNull()) << layer.name().toStdString();
        EXPECT_FALSE(test::BoundsOf(raised, layer).isNull()) << layer.name().toStdString();
    }
    // The dark shadow reaches 2 pixels left of and above the shifted text.
    EXPECT_EQ(test::BoundsOf(raised, QColor(10, 10, 10)).left(), raisedText.left() - 2);
    // With the text moved by 3 and the shadow 2 back from it, the shadow sits 1 pixel from the
    // flat position: flat text at top 20 means raised text at 23 and shadow at 21.
    EXPECT_EQ(test::BoundsOf(raised, QColor(10, 10, 10)).top(), raisedText.top() - 2);
}

TEST(MyBitmapStatic, BitmapBackgroundTilesAndResetStyleRestoresTheLook)
{
    // Every pixel of the tile has its own colour, and 7 x 5 does not divide 40 x 23, so a wrong
    // tile origin or step shows up as a wrong colour and cut-off tiles are covered too.
    QImage tile(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            tile.setPixel(x, y, qRgb(x * 30, y * 40, 77));
    MyBitmapStatic strip;
    strip.resize(40, 23);
    // The look is moved away from its defaults first; otherwise the checks after the reset would
    // pass even if nothing were reset.
    strip.SetTextColour(Rgb(1, 2, 3));
    strip.SetRelief(0);
    strip.SetBackgroundColour(Rgb(9, 9, 9));
    // The second argument 1 asks for the style reset; the call with 0 at the end of the test must
    // keep the colour just set.
    strip.SetBackgroundBitmap(QPixmap::fromImage(tile), 1);
    EXPECT_EQ(strip.TextColour(), Rgb(0, 0, 255));
    EXPECT_EQ(strip.Relief(), 1);
    EXPECT_EQ(strip.GradientStart(), Rgb(255, 255, 255));
    EXPECT_EQ(strip.GradientEnd(), Rgb(0, 0, 0));
    EXPECT_EQ(strip.FaceName(), std::string("幼圆"));

    const QImage image = test::Render(strip);
    // One point in the first tile, one just past it and two further on: (8, 6) maps to tile pixel
    // (1, 1), (39, 22) to (4, 2) and (20, 11) to (6, 1). The strip has no text, so nothing covers
    // them.
    for (const QPoint& p : {QPoint(0, 0), QPoint(8, 6), QPoint(39, 22), QPoint(20, 11)})
        EXPECT_EQ(image.pixel(p), tile.pixel(p.x() % 7, p.y() % 5)) << p.x() << "," << p.y();

    strip.SetTextColour(Rgb(1, 2, 3));
    strip.SetBackgroundBitmap(QPixmap::fromImage(tile), 0);
    EXPECT_EQ(strip.TextColour(), Rgb(1, 2, 3));
}

TEST(MyBitmapStatic, PictureKeptBetweenPaintsFollowsEveryChange)
{
    QImage tile(7, 5, QImage::Format_RGB32);
    tile.fill(QColor(40, 90, 140));
    MyBitmapStatic strip;
    strip.resize(200, 40);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The lambdas hold references to strip and tile, and each step starts from what the previous
    // ones left. Reordering them changes what is tested: "same again", for instance, covers a
    // second paint with nothing changed.
    const Step steps[] = {
        {"text", [&] { strip.SetText("NIMLA"); }},
        {"same again", [] {}},
        {"other text", [&] { strip.SetText("标定管理"); }},
        {"resized", [&] { strip.resize(260, 55); }},
        {"text colour", [&] { strip.SetTextColour(Rgb(200, 10, 10)); }},
        {"relief off", [&] { strip.SetRelief(0); }},
        {"relief on", [&] { strip.SetRelief(1); }},
        {"gradient", [&] { strip.SetBackgroundColour(Rgb(0, 120, 255)); }},
        {"bitmap, no repaint asked", [&] { strip.SetBackgroundBitmap(QPixmap::fromImage(tile), 0); }},
        {"font", [&] {
             QFont font = strip.font();
             font.setPixelSize(31);
             strip.setFont(font);
         }},
        {"relief colours", [&] {
             QPalette colours = strip.palette();
             colours.setColor(QPalette::Shadow, QColor(0, 200, 0));
             strip.setPalette(colours);
         }},
        {"style reset", [&] { strip.SetBackgroundBitmap(QPixmap::fromImage(tile), 1); }},
        {"no text", [&] { strip.SetText(""); }},
    };
    for (const Step& step : steps) {
        step.change();
        // The reference picture is painted straight through PaintContent over the window colour,
        // the ground that a rendered widget also starts from, so the two images can be compared
        // whole.
        QImage fresh(strip.size(), QImage::Format_RGB32);
        fresh.fill(strip.palette().color(QPalette::Window));
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&fresh);
            strip.PaintContent(painter, strip.width(), strip.height());
        }
        EXPECT_EQ(test::Render(strip), fresh) << step.name;
    }
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false passes the event on, so the strip still paints and its state moves on as it
    // would without the counter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(MyBitmapStatic, EverySetterButTheBitmapRepaintsWhenItChangesWhatIsShown)
{
    MyBitmapStatic strip;
    strip.resize(100, 30);
    strip.show();
    // Lets the paints caused by showing the window happen before counting starts.
    QApplication::processEvents();
    PaintCounter counter;
    strip.installEventFilter(&counter);
    struct Step {
        const char* name;
        std::function<void()> call;
        // Whether the call must lead to a paint. The bitmap setter is expected to cause none, so
        // whoever calls it has to ask for the repaint.
        bool repaints;
    };
    const Step steps[] = {
        {"SetText", [&] { strip.SetText("A"); }, true},
        // Set and set back before the window painted it: nothing to show.
        {"SetText and back", [&] { strip.SetText("B"); strip.SetText("A"); }, false},
        {"SetTextColour", [&] { strip.SetTextColour(Rgb(1, 1, 1)); }, true},
        {"SetRelief", [&] { strip.SetRelief(0); }, true},
        {"SetBackgroundColour", [&] { strip.SetBackgroundColour(Rgb(5, 5, 5)); }, true},
        {"SetBackgroundBitmap", [&] { strip.SetBackgroundBitmap(QPixmap(), 1); }, false},
    };
    for (const Step& step : steps) {
        // Delivers whatever the previous step left in the queue, so that it is not counted for
        // this one.
        QApplication::processEvents();
        counter.paints = 0;
        step.call();
        // The text is compared with what the window shows when the loop
        // turns, and its repaint is delivered at the turn after.
        QApplication::processEvents();
        QApplication::processEvents();
        // Compares "some" with "none", because paint events may be merged or split and their exact
        // number says nothing.
        EXPECT_EQ(counter.paints > 0, step.repaints) << step.name;
    }
}

}  // namespace
}  // namespace nimla::ui
