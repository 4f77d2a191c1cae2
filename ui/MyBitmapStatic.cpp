#include "ui/MyBitmapStatic.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "resources/ResourceImages.h"
#include "ui/Colour.h"
#include "ui/Text.h"

namespace nimla::ui {

namespace {
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 255);
constexpr char kDefaultFace[] = "幼圆";
constexpr int kMargin = 6;

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
}  // namespace

MyBitmapStatic::MyBitmapStatic(QWidget* parent)
    : QWidget(parent), m_gradientStart(kWhite), m_gradientEnd(kBlack), m_textColour(kBlue), m_faceName(kDefaultFace)
{
    // Every pixel is painted here, from the off-screen image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MyBitmapStatic::SetBackgroundBitmap(int resourceId, std::uint8_t resetStyle)
{
    SetBackgroundBitmap(ResourceBitmap(resourceId), resetStyle);
}

void MyBitmapStatic::SetBackgroundBitmap(const QPixmap& bitmap, std::uint8_t resetStyle)
{
    m_hasBitmap = true;
    m_bitmap = bitmap;
    if (resetStyle != 0) {
        m_textColour = kBlue;
        m_gradientStart = kWhite;
        m_gradientEnd = kBlack;
        m_faceName = kDefaultFace;
        m_relief = 1;
    }
}

void MyBitmapStatic::SetText(const char* gbkText)
{
    m_text = gbkText != nullptr ? gbkText : "";
    // Named by what it shows (announced as a name change), by its field
    // while it shows nothing.
    setAccessibleName(m_text.empty() ? accessibleDescription() : fromGbk(m_text));
    update();
}

void MyBitmapStatic::SetTextColour(std::uint32_t colour)
{
    m_textColour = colour;
    update();
}

void MyBitmapStatic::SetRelief(std::uint8_t relief)
{
    m_relief = relief;
    update();
}

void MyBitmapStatic::SetBackgroundColour(std::uint32_t colour)
{
    m_gradientStart = colour;
    m_gradientEnd = colour != 0 ? colour - 1 : 1;
    update();
}

int MyBitmapStatic::MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long n = static_cast<long long>(a) * b;
    long long d = c;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const long long q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
    return static_cast<int>(q);
}

void MyBitmapStatic::DrawGradient(QPainter& painter, int width, int height, std::uint32_t start, std::uint32_t end)
{
    const int dR = Channel(end, 0) - Channel(start, 0);
    const int dG = Channel(end, 8) - Channel(start, 8);
    const int dB = Channel(end, 16) - Channel(start, 16);
    int n = std::abs(dR);
    if (std::abs(dG) > n)
        n = std::abs(dG);
    if (std::abs(dB) > n)
        n = std::abs(dB);
    if (n == 0)
        return;
    const float fn = static_cast<float>(n);
    const float band = static_cast<float>(width) / fn;
    const float sR = static_cast<float>(dR) / fn;
    const float sG = static_cast<float>(dG) / fn;
    const float sB = static_cast<float>(dB) / fn;
    const float r0 = static_cast<float>(Channel(start, 0));
    const float g0 = static_cast<float>(Channel(start, 8));
    const float b0 = static_cast<float>(Channel(start, 16));
    for (int i = 0; i < n; ++i) {
        const float fi = static_cast<float>(i);
        const int x0 = static_cast<int>(fi * band);
        const int x1 = static_cast<int>((fi + 1.0f) * band);
        const QColor colour(static_cast<int>(r0 + fi * sR) & 0xFF, static_cast<int>(g0 + fi * sG) & 0xFF,
                            static_cast<int>(b0 + fi * sB) & 0xFF);
        // The band reaches one row below the bottom edge, as the station's fill does.
        painter.fillRect(QRect(x0, 0, x1 - x0, height + 1), colour);
    }
}

QFont MyBitmapStatic::TextFont(int pixelHeight) const
{
    QFont font = this->font();
    int height = pixelHeight > 0 ? pixelHeight : font.pixelSize();
    if (height <= 0)
        height = QFontInfo(font).pixelSize();
    if (height <= 0)
        height = 20;
    font.setPixelSize(height);
    font.setStretch(QFont::Unstretched);
    // The heaviest weight the toolkit offers stands for weight 1000.
    font.setWeight(QFont::Black);
    font.setFamily(fromGbk(m_faceName));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool MyBitmapStatic::PlaceText(int width, int height, TextPlacement& out) const
{
    const QString text = fromGbk(m_text);
    QFont font = TextFont();
    out.firstHeight = font.pixelSize();
    const QFontMetrics first(font);
    const long long cx = first.horizontalAdvance(text);
    const long long cy = first.height();
    int second;
    if (static_cast<long long>(width) * cy > static_cast<long long>(height) * cx)
        second = MulDiv(out.firstHeight, height - kMargin, static_cast<int>(cy));
    else
        second = MulDiv(out.firstHeight, width, static_cast<int>(cx));
    // A control too small for the margin, or a fit with nothing to divide by,
    // leaves no font to draw with: the background alone shows.
    if (second <= 0)
        return false;
    out.secondHeight = second;
    font.setPixelSize(second);
    const QFontMetrics metrics(font);
    const int cx2 = metrics.horizontalAdvance(text);
    const int cy2 = metrics.height();
    out.x = (width - cx2) / 2;
    out.y = (height - cy2) / 2;
    return true;
}

void MyBitmapStatic::DrawText(QPainter& painter, int width, int height) const
{
    TextPlacement place;
    if (!PlaceText(width, height, place))
        return;
    const QFont font = TextFont(place.secondHeight);
    const QString text = fromGbk(m_text);
    painter.save();
    painter.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    int x = place.x;
    int y = place.y;
    auto draw = [&](const QColor& colour, int dx, int dy) {
        painter.setPen(colour);
        painter.drawText(QPoint(x + dx, y + dy + ascent), text);
    };
    if (m_relief != 0) {
        x += 3;
        y += 3;
        const QPalette& pal = palette();
        struct Layer {
            QPalette::ColorRole role;
            int offsets[3][2];
        };
        // Dark shadow, highlight, shadow, light: the four 3-D colours.
        const Layer layers[4] = {
            {QPalette::Shadow, {{2, -2}, {-2, 2}, {-2, -2}}},
            {QPalette::Light, {{-1, 2}, {2, -1}, {2, 2}}},
            {QPalette::Dark, {{1, -1}, {-1, 1}, {-1, -1}}},
            {QPalette::Midlight, {{0, 1}, {1, 0}, {1, 1}}},
        };
        for (const Layer& layer : layers)
            for (const auto& offset : layer.offsets)
                draw(pal.color(layer.role), offset[0], offset[1]);
    }
    draw(FromColourRef(m_textColour), 0, 0);
    painter.restore();
}

void MyBitmapStatic::PaintContent(QPainter& painter, int width, int height) const
{
    if (m_hasBitmap) {
        if (!m_bitmap.isNull())
            painter.fillRect(QRect(0, 0, width, height), QBrush(m_bitmap));
    } else {
        DrawGradient(painter, width, height, m_gradientStart, m_gradientEnd);
    }
    DrawText(painter, width, height);
}

void MyBitmapStatic::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    // What shows where neither bitmap nor bands paint: the dialog colour.
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    {
        QPainter offscreen(&image);
        PaintContent(offscreen, W, H);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

}  // namespace nimla::ui
