#include "ui/BDialog.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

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
