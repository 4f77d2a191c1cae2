#include "ui/BDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QImage>
#include <QScreen>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "resources/ResourceImages.h"
#include "tests/ui/QtTestEnvironment.h"

namespace nimla::ui {
namespace {

// Every pixel of the pattern names its own position, so a drawn pixel tells
// which bitmap pixel landed there.
QImage PositionPattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | ((y >> 8) + 1)));
    return image;
}

QRgb Background(const QWidget& w) { return w.palette().color(QPalette::Window).rgb(); }

TEST(BDialog, TileModeRepeatsFromTheTopLeftAndCutsTheLastRow)
{
    const QImage pattern = PositionPattern(550, 345);
    BDialog dialog(102);
    dialog.resize(1100, 700);
    ASSERT_EQ(dialog.SetBackgroundBitmap(QPixmap::fromImage(pattern)), 0);
    const QImage shown = test::Render(dialog);

    // Two columns, three rows; the third row shows the bitmap's top 10 lines.
    const QPoint samples[] = {{0, 0},     {549, 344}, {550, 0},   {1099, 344}, {0, 345},
                              {777, 500}, {0, 690},   {1099, 699}, {300, 699}};
    for (const QPoint& p : samples)
        EXPECT_EQ(shown.pixel(p), pattern.pixel(p.x() % 550, p.y() % 345)) << p.x() << "," << p.y();
}

TEST(BDialog, CentreModePlacesTheBitmapAndShowsTheDialogColourAround)
{
    struct Case {
        QSize client;
        QSize bitmap;
        QPoint at;
    };
    const Case cases[] = {
        {{700, 500}, {101, 61}, {299, 219}},  // (700 - 101) / 2 truncates
        {{300, 200}, {550, 345}, {0, 0}},     // larger than the client: top-left
        {{700, 100}, {100, 345}, {300, 0}},   // only wider than the bitmap
    };
    for (const Case& c : cases) {
        const QImage pattern = PositionPattern(c.bitmap.width(), c.bitmap.height());
        BDialog dialog(102);
        dialog.resize(c.client);
        dialog.SetBackgroundMode(BDialog::Centre);
        ASSERT_EQ(dialog.SetBackgroundBitmap(QPixmap::fromImage(pattern)), 0);
        const QImage shown = test::Render(dialog);
        EXPECT_EQ(shown.pixel(c.at), pattern.pixel(0, 0)) << c.client.width();
        if (c.at.x() > 0 || c.at.y() > 0) {
            EXPECT_EQ(shown.pixel(c.at - QPoint(c.at.x() > 0, c.at.y() > 0)), Background(dialog));
        }
        if (c.at.x() + c.bitmap.width() < c.client.width()) {
            EXPECT_EQ(shown.pixel(c.at.x() + c.bitmap.width(), c.at.y()), Background(dialog));
        }
    }
}

TEST(BDialog, StretchModeCoversTheWholeClientArea)
{
    const QImage pattern = PositionPattern(100, 50);
    BDialog dialog(102);
    dialog.resize(200, 100);
    dialog.SetBackgroundMode(BDialog::Stretch);
    dialog.SetBackgroundBitmap(QPixmap::fromImage(pattern));
    const QImage shown = test::Render(dialog);
    EXPECT_EQ(shown.pixel(0, 0), pattern.pixel(0, 0));
    EXPECT_EQ(shown.pixel(199, 99), pattern.pixel(99, 49));
    EXPECT_EQ(shown.pixel(101, 51), pattern.pixel(50, 25));
}

// The erase drawn afresh onto a client of the dialog's size, to hold the
// picture the dialog keeps between paints against.
QImage FreshErase(const BDialog& dialog)
{
    QImage image(dialog.size(), QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    dialog.EraseBackground(painter, dialog.size());
    return image;
}

TEST(BDialog, BackgroundKeptBetweenPaintsFollowsEveryChange)
{
    // Half the rows see-through, so the dialog colour shows under them.
    QImage holed = PositionPattern(60, 40).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            holed.setPixel(x, y, qRgba(x, y, 9, 0));
    BDialog dialog(102);
    dialog.resize(200, 100);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"stretched", [&] {
             dialog.SetBackgroundMode(BDialog::Stretch);
             dialog.SetBackgroundBitmap(QPixmap::fromImage(PositionPattern(100, 50)));
         }},
        {"same again", [] {}},
        {"resized", [&] { dialog.resize(333, 171); }},
        {"another bitmap", [&] { dialog.SetBackgroundBitmap(QPixmap::fromImage(holed)); }},
        {"dialog colour changed", [&] {
             QPalette colours = dialog.palette();
             colours.setColor(QPalette::Window, QColor(10, 200, 30));
             dialog.setPalette(colours);
         }},
        {"tiled, see-through", [&] { dialog.SetBackgroundMode(BDialog::Tile); }},
        {"tiled, opaque", [&] { dialog.SetBackgroundBitmap(QPixmap::fromImage(PositionPattern(70, 45))); }},
        {"centred", [&] { dialog.SetBackgroundMode(BDialog::Centre); }},
        {"stretched again, smaller", [&] {
             dialog.SetBackgroundMode(BDialog::Stretch);
             dialog.resize(90, 61);
         }},
    };
    for (const Step& step : steps) {
        step.change();
        const QImage shown = test::Render(dialog);
        EXPECT_EQ(shown, FreshErase(dialog)) << step.name;
        EXPECT_TRUE(test::BoundsOf(shown, QColor(255, 0, 255)).isNull()) << step.name;
    }
    // The colour under the see-through rows, where the tiles leave it showing.
    dialog.SetBackgroundMode(BDialog::Tile);
    dialog.SetBackgroundBitmap(QPixmap::fromImage(holed));
    EXPECT_EQ(test::Render(dialog).pixel(5, 5), QColor(10, 200, 30).rgb());
}

TEST(BDialog, ModeOutsideZeroToTwoKeepsThePreviousMode)
{
    BDialog dialog(102);
    EXPECT_EQ(dialog.BackgroundMode(), BDialog::Tile);
    dialog.SetBackgroundMode(BDialog::Stretch);
    for (int bad : {3, -1, 1000})
        dialog.SetBackgroundMode(bad);
    EXPECT_EQ(dialog.BackgroundMode(), BDialog::Stretch);
}

TEST(BDialog, BitmapResourceLoadsOrReportsOneAndKeepsThePlainBackground)
{
    BDialog dialog(102);
    dialog.resize(60, 40);
    EXPECT_EQ(dialog.SetBackgroundBitmap(kBackgroundBitmap), 0);
    EXPECT_TRUE(dialog.HasBackgroundBitmap());
    EXPECT_EQ(dialog.SetBackgroundBitmap(4242), 1);
    EXPECT_FALSE(dialog.HasBackgroundBitmap());
    const QImage shown = test::Render(dialog);
    EXPECT_EQ(test::BoundsOf(shown, QColor::fromRgb(Background(dialog))), QRect(0, 0, 60, 40));
}

TEST(Resources, BackgroundBitmapIs550By345With24BitsPerPixel)
{
    QFile file(QStringLiteral(":/nimla/bitmaps/159.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);  // bits per pixel
    const QPixmap bitmap = ResourceBitmap(kBackgroundBitmap);
    EXPECT_EQ(bitmap.size(), QSize(550, 345));
    // Pixel for pixel what the toolkit's own BMP reader makes of the bytes:
    // no rows flipped, no channels swapped.
    const QImage reference = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(bitmap.toImage().convertToFormat(QImage::Format_RGB32), reference);
    // The window and the title strip both ask for it: one decoded picture.
    EXPECT_EQ(ResourceBitmap(kBackgroundBitmap).cacheKey(), bitmap.cacheKey());
    EXPECT_TRUE(ResourceBitmap(158).isNull());
}

// A control that paints its whole rectangle, as the etched frame round the
// main window lies over the window's edge.
QLabel* Cover(QWidget& dialog, QRect geometry)
{
    auto* label = new QLabel(&dialog);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    label->setPalette(pal);
    label->setGeometry(geometry);
    return label;
}

// What a shown window's backing store holds, as the screen shows it.
QImage OnScreen(QWidget& window)
{
    window.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// Opaque controls leave a shown window a region of several rectangles to
// paint: the background is painted into each, in every mode, as into one.
TEST(BDialog, BackgroundAroundOpaqueControlsIsTheSameAsWithout)
{
    const QImage pattern = PositionPattern(550, 345);
    struct Case {
        int mode;
        const char* name;
    } cases[] = {{BDialog::Tile, "tile"}, {BDialog::Centre, "centre"}, {BDialog::Stretch, "stretch"}};
    for (const Case& c : cases) {
        BDialog plain(102);
        plain.resize(900, 600);
        plain.SetBackgroundBitmap(QPixmap::fromImage(pattern));
        plain.SetBackgroundMode(c.mode);
        const QImage expected = OnScreen(plain);
        plain.hide();

        BDialog covered(102);
        covered.resize(900, 600);
        covered.SetBackgroundBitmap(QPixmap::fromImage(pattern));
        covered.SetBackgroundMode(c.mode);
        Cover(covered, QRect(500, 300, 120, 90));  // across a tile corner
        Cover(covered, QRect(20, 520, 300, 40));
        struct RegionSeen : QObject {
            int rects = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    rects = std::max(rects, static_cast<QPaintEvent*>(event)->region().rectCount());
                return false;
            }
        } seen;
        covered.installEventFilter(&seen);
        const QImage shown = OnScreen(covered);
        ASSERT_EQ(shown.size(), expected.size()) << c.name;
        EXPECT_GT(seen.rects, 1) << c.name << ": the area to paint was one rectangle";
        const QPoint samples[] = {{0, 0},     {499, 299}, {621, 300}, {560, 391}, {549, 299},
                                  {499, 345}, {19, 519},  {320, 530}, {899, 599}, {100, 561}};
        for (const QPoint& p : samples)
            EXPECT_EQ(shown.pixel(p), expected.pixel(p)) << c.name << " at " << p.x() << "," << p.y();
        EXPECT_EQ(shown.pixel(560, 340), qRgb(255, 255, 255)) << c.name;
    }
}

// Whether every pixel of the window's outermost ring is black, side by side.
struct Ring {
    bool top = true, bottom = true, left = true, right = true;
};
Ring BlackRing(const QImage& image)
{
    Ring ring;
    const QRgb black = qRgb(0, 0, 0);
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x < w; ++x) {
        ring.top = ring.top && image.pixel(x, 0) == black;
        ring.bottom = ring.bottom && image.pixel(x, h - 1) == black;
    }
    for (int y = 0; y < h; ++y) {
        ring.left = ring.left && image.pixel(0, y) == black;
        ring.right = ring.right && image.pixel(w - 1, y) == black;
    }
    return ring;
}

TEST(BDialog, ThinBorderShowsOnAllFourSidesOverTheControls)
{
    BDialog dialog(102);
    dialog.resize(300, 200);
    Cover(dialog, QRect(0, 0, 300, 200));
    EXPECT_FALSE(dialog.HasThinBorder());
    Ring ring = BlackRing(test::Render(dialog));
    EXPECT_FALSE(ring.top || ring.bottom || ring.left || ring.right);

    dialog.SetThinBorder(true);
    EXPECT_TRUE(dialog.HasThinBorder());
    QImage shown = test::Render(dialog);
    ring = BlackRing(shown);
    EXPECT_TRUE(ring.top);
    EXPECT_TRUE(ring.bottom);
    EXPECT_TRUE(ring.left);
    EXPECT_TRUE(ring.right);
    // One pixel wide: the control shows right inside it.
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(298, 198), qRgb(255, 255, 255));
    // The pointer goes through it to the controls.
    EXPECT_NE(dialog.childAt(150, 100), nullptr);
    EXPECT_EQ(dialog.childAt(150, 100)->metaObject(), &QLabel::staticMetaObject);

    // It follows the window's edge when the window is resized and a control
    // is made over the new edge afterwards.
    dialog.resize(500, 320);
    QCoreApplication::sendPostedEvents();
    Cover(dialog, QRect(0, 0, 500, 320));
    dialog.SetThinBorder(true);
    ring = BlackRing(test::Render(dialog));
    EXPECT_TRUE(ring.top && ring.bottom && ring.left && ring.right);

    dialog.SetThinBorder(false);
    EXPECT_FALSE(dialog.HasThinBorder());
    ring = BlackRing(test::Render(dialog));
    EXPECT_FALSE(ring.top || ring.bottom || ring.left || ring.right);
}

TEST(BDialog, ThinBorderFollowsAResizeWithoutBeingAskedAgain)
{
    BDialog dialog(102);
    dialog.resize(300, 200);
    dialog.SetThinBorder(true);
    dialog.show();
    dialog.resize(420, 260);
    QCoreApplication::processEvents();
    Cover(dialog, QRect(0, 0, 420, 260))->stackUnder(dialog.childAt(0, 0));
    const Ring ring = BlackRing(test::Render(dialog));
    EXPECT_TRUE(ring.top && ring.bottom && ring.left && ring.right);
}

// The window tiles bitmap 159: where one tile meets the next, the picture must
// change no more than it does between any two neighbouring rows or columns
// inside the bitmap, or the operator sees a seam across the whole host area.
TEST(Resources, BackgroundBitmapTilesWithoutSeams)
{
    const QImage bitmap = ResourceBitmap(kBackgroundBitmap).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(bitmap.size(), QSize(550, 345));
    auto brightness = [&](int x, int y) {
        const QRgb p = bitmap.pixel(x, y);
        return qRed(p) + qGreen(p) + qBlue(p);
    };
    auto rowMean = [&](int y) {
        double sum = 0;
        for (int x = 0; x < bitmap.width(); ++x)
            sum += brightness(x, y);
        return sum / bitmap.width();
    };
    auto columnMean = [&](int x) {
        double sum = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            sum += brightness(x, y);
        return sum / bitmap.height();
    };
    struct Direction {
        const char* name;
        int count;
        std::function<double(int)> mean;
    };
    const Direction directions[] = {{"rows", bitmap.height(), rowMean}, {"columns", bitmap.width(), columnMean}};
    for (const Direction& d : directions) {
        double inside = 0;
        for (int i = 0; i + 1 < d.count; ++i)
            inside = std::max(inside, std::abs(d.mean(i + 1) - d.mean(i)));
        const double seam = std::abs(d.mean(0) - d.mean(d.count - 1));
        EXPECT_LE(seam, inside + 0.5) << d.name << ": seam " << seam << ", largest step inside " << inside;
    }
    // And pixel by pixel: no pixel across the seam differs from its
    // neighbour by more than the largest such difference inside.
    int insideStep = 0;
    for (int y = 0; y + 1 < bitmap.height(); ++y)
        for (int x = 0; x + 1 < bitmap.width(); ++x)
            insideStep = std::max({insideStep, std::abs(brightness(x, y + 1) - brightness(x, y)),
                                   std::abs(brightness(x + 1, y) - brightness(x, y))});
    for (int x = 0; x < bitmap.width(); ++x)
        EXPECT_LE(std::abs(brightness(x, 0) - brightness(x, bitmap.height() - 1)), insideStep) << "x " << x;
    for (int y = 0; y < bitmap.height(); ++y)
        EXPECT_LE(std::abs(brightness(0, y) - brightness(bitmap.width() - 1, y)), insideStep) << "y " << y;
}

TEST(Resources, EveryIconNumberGivesAPictureAndHoverDiffersFromNormal)
{
    std::vector<int> ids = {kApplicationIcon};
    for (int id = kFirstButtonIcon; id <= kLastButtonIcon; ++id)
        ids.push_back(id);
    for (int id : ids) {
        const QIcon icon = ResourceIcon(id);
        ASSERT_FALSE(icon.isNull()) << id;
        const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        int painted = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 40) << id << " is blank";
    }
    // Pairs as the buttons use them: under the mouse, normal.
    const std::pair<int, int> pairs[] = {{134, 135}, {131, 130}, {133, 132}, {163, 162}, {158, 157}, {148, 147}};
    for (const auto& [hover, normal] : pairs)
        EXPECT_NE(ResourceIcon(hover).pixmap(32, 32).toImage(), ResourceIcon(normal).pixmap(32, 32).toImage())
            << hover;
    EXPECT_TRUE(ResourceIcon(129).isNull());
    EXPECT_TRUE(ResourceIcon(165).isNull());
}

}  // namespace
}  // namespace nimla::ui
