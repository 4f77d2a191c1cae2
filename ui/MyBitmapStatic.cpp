/*
 * Paints a strip with a tiled or banded background and one line of fitted text, keeping the
 * finished picture between paints. Setters only store values; the colour and relief setters also
 * schedule a paint, while a text change waits for a check event that event() answers. paintEvent
 * gathers the current inputs, and only if they differ from the kept ones does it rebuild the
 * picture through PaintContent, which draws the background and then the text. The text is placed
 * in two passes: PlaceText measures and fits it, then DrawText draws at the fitted height.
 */
#include "ui/MyBitmapStatic.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "presentation/TitleStrip.h"
#include "resources/ResourceImages.h"
#include "ui/Colour.h"
#include "ui/Fonts.h"
#include "ui/Text.h"

namespace nimla::ui {

namespace {
constexpr std::uint32_t kWhite = presentation::kTitleStripGradientStart;
constexpr std::uint32_t kBlack = presentation::kTitleStripGradientEnd;
constexpr std::uint32_t kBlue = presentation::kTitleStripTextColour;
// TextFont decodes this through fromGbk, so the literal's bytes have to be GBK, as the execution
// charset makes them.
constexpr char kDefaultFace[] = "幼圆";

QPalette::ColorRole RoleOf(presentation::ReliefColour colour)
{
    // The toolkit's names for the four 3-D colours.
    switch (colour) {
    case presentation::ReliefColour::DarkShadow:
        return QPalette::Shadow;
    case presentation::ReliefColour::Highlight:
        return QPalette::Light;
    case presentation::ReliefColour::Shadow:
        return QPalette::Dark;
    case presentation::ReliefColour::Light:
        return QPalette::Midlight;
    }
    return QPalette::Dark;
}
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
    // Set even for a null pixmap: PaintContent then skips the gradient as well, and the window
    // colour filled in by paintEvent remains.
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
    // Asks for a check instead of calling update(), so a text that is set and set back before the
    // loop turns costs no repaint.
    m_shownText.Changed(*this);
}

bool MyBitmapStatic::event(QEvent* event)
{
    if (m_shownText.Check(*this, *event, m_text))
        return true;
    return QWidget::event(event);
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
    // The subtraction runs over the whole number and can borrow across channels: 0x010000 ends at
    // 0x00FFFF, which is a visible gradient, while 0x0000FF ends at 0x0000FE and looks flat.
    m_gradientEnd = presentation::GradientEndFor(colour);
    update();
}

void MyBitmapStatic::DrawGradient(QPainter& painter, int width, int height, std::uint32_t start, std::uint32_t end)
{
    const presentation::GradientBands bands(width, start, end);
    for (int i = 0; i < bands.Count(); ++i) {
        // The right edge is exclusive: a band from 10 to 14 fills the four columns 10 to 13.
        const presentation::GradientBands::Band band = bands[i];
        // The band reaches one row below the bottom edge, as the station's fill does.
        painter.fillRect(QRect(band.left, 0, band.right - band.left, height + 1), FromColourRef(band.colour));
    }
}

QFont MyBitmapStatic::TextFont(int pixelHeight) const
{
    QFont font = this->font();
    // pixelSize() is -1 for a font set in points, so the height then comes from the resolved font,
    // and last from the default. setPixelSize needs a value above zero.
    int height = pixelHeight > 0 ? pixelHeight : font.pixelSize();
    if (height <= 0)
        height = QFontInfo(font).pixelSize();
    if (height <= 0)
        height = presentation::kTitleStripDefaultTextHeight;
    font.setPixelSize(height);
    font.setStretch(QFont::Unstretched);
    // The heaviest weight the toolkit offers stands for weight 1000.
    font.setWeight(QFont::Black);
    font.setFamily(FaceFamily(fromGbk(m_faceName)));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

bool MyBitmapStatic::PlaceText(int width, int height, TextPlacement& out) const
{
    const QString text = fromGbk(m_text);
    QFont font = TextFont();
    // Stored before the fit is tested, so a caller that gets false still learns the first height;
    // the other members stay untouched.
    out.firstHeight = font.pixelSize();
    const QFontMetrics first(font);
    const int second =
        presentation::FitTextHeight(out.firstHeight, width, height, first.horizontalAdvance(text), first.height());
    // A control too small for the margin, or a fit with nothing to divide by,
    // leaves no font to draw with: the background alone shows.
    if (second <= 0)
        return false;
    out.secondHeight = second;
    font.setPixelSize(second);
    // Glyph widths do not scale exactly with the height, so centring measures again at the fitted
    // size.
    const QFontMetrics metrics(font);
    const presentation::TextOrigin origin =
        presentation::CentreText(width, height, metrics.horizontalAdvance(text), metrics.height());
    out.x = origin.x;
    out.y = origin.y;
    return true;
}

void MyBitmapStatic::DrawText(QPainter& painter, int width, int height) const
{
    TextPlacement place;
    if (!PlaceText(width, height, place))
        return;
    // Builds the same font that PlaceText measured last; another one would put the text off
    // centre.
    const QFont font = TextFont(place.secondHeight);
    const QString text = fromGbk(m_text);
    painter.save();
    painter.setFont(font);
    // drawText takes the baseline, while the placement is a top-left corner: a top of 5 with an
    // ascent of 20 draws at 25.
    const int ascent = QFontMetrics(font).ascent();
    int x = place.x;
    int y = place.y;
    // x and y are captured by reference, so the relief shift below moves the layers and the
    // coloured text alike.
    auto draw = [&](const QColor& colour, int dx, int dy) {
        painter.setPen(colour);
        painter.drawText(QPoint(x + dx, y + dy + ascent), text);
    };
    if (m_relief != 0) {
        x += presentation::kReliefShift;
        y += presentation::kReliefShift;
        const QPalette& pal = palette();
        for (const presentation::ReliefLayer& layer : presentation::kReliefLayers)
            for (const auto& offset : layer.offsets)
                draw(pal.color(RoleOf(layer.colour)), offset[0], offset[1]);
    }
    // Drawn last, so that the text colour lies over the relief layers.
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

// Has to cover every value the picture depends on. A new field that affects drawing belongs here
// and in PictureInputs, or paintEvent goes on copying a stale picture.
MyBitmapStatic::PictureInputs MyBitmapStatic::CurrentInputs() const
{
    PictureInputs in;
    in.width = width();
    in.height = height();
    in.pixelRatio = devicePixelRatioF();
    in.hasBitmap = m_hasBitmap;
    // The key stands for the pixels, so comparing inputs needs no look at the bitmap's contents.
    in.bitmapKey = m_bitmap.cacheKey();
    in.gradientStart = m_gradientStart;
    in.gradientEnd = m_gradientEnd;
    in.text = m_text;
    in.textColour = m_textColour;
    in.relief = m_relief;
    in.faceName = m_faceName;
    in.font = font();
    in.palette = palette();
    return in;
}

void MyBitmapStatic::paintEvent(QPaintEvent* event)
{
    // Recorded for paints that merely copy the kept picture too, since the window shows the text
    // either way.
    m_shownText.Painted(*this, redirected(nullptr), *event, m_text);
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    PictureInputs inputs = CurrentInputs();
    if (m_picture.isNull() || !(inputs == m_pictureInputs)) {
        // What shows where neither bitmap nor bands paint: the dialog colour.
        QImage image(W, H, QImage::Format_RGB32);
        image.fill(palette().color(QPalette::Window));
        {
            // The inner block ends this painter before the image is moved into m_picture; an image
            // must not be moved while a painter is active on it.
            QPainter offscreen(&image);
            PaintContent(offscreen, W, H);
        }
        m_picture = std::move(image);
        m_pictureInputs = std::move(inputs);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

}  // namespace nimla::ui
