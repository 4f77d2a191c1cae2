#include "resources/ResourceImages.h"

#include "resources/IconTable.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>
#include <utility>

namespace nimla::ui {

namespace {

using resources::kHoverColour;
using resources::kNormalColour;
using IconEntry = resources::IconPicture;

const IconEntry* FindIcon(int id)
{
    for (const IconEntry& entry : resources::kIconPictures)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Draws its picture only when a size is first asked for (the button column
// shows every icon at one size; the window icon is asked for a few), and keeps
// each drawn size. A disabled icon is the same picture in grey, half faded.
// The picture is parsed once, when it is first drawn (every button is given
// a pair of icons at start-up, of which only one is shown), and every size
// is drawn from that one parse; copies of the engine share it.
class PictureIconEngine : public QIconEngine {
public:
    explicit PictureIconEngine(QByteArray svg) : picture_(std::make_shared<Picture>(Picture{std::move(svg), {}})) {}

    QIconEngine* clone() const override { return new PictureIconEngine(*this); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return QPixmap();
        const bool grey = mode == QIcon::Disabled;
        const QString key = QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(grey ? u"d" : u"");
        auto found = drawn_.constFind(key);
        if (found != drawn_.constEnd())
            return *found;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (!picture_->renderer)
            picture_->renderer = std::make_unique<QSvgRenderer>(picture_->svg);
        QPainter painter(&image);
        picture_->renderer->render(&painter);
        painter.end();
        if (grey) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int g = qGray(line[x]);
                    line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
                }
            }
        }
        const QPixmap result = QPixmap::fromImage(image);
        drawn_.insert(key, result);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

private:
    struct Picture {
        QByteArray svg;
        std::unique_ptr<QSvgRenderer> renderer;
    };
    std::shared_ptr<Picture> picture_;
    QHash<QString, QPixmap> drawn_;
};

QIcon DrawIcon(int id)
{
    const IconEntry* entry = FindIcon(id);
    if (entry == nullptr)
        return QIcon();
    QFile file(QStringLiteral(":/nimla/icons/%1.svg").arg(QLatin1String(entry->picture)));
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    QByteArray svg = file.readAll();
    if (entry->hover)
        svg.replace(kNormalColour, kHoverColour);
    // The pictures are compiled in and each is checked by the tests: no
    // parse here to find a broken one.
    return QIcon(new PictureIconEngine(std::move(svg)));
}

// The button column sets every icon again at each launch (locked, then
// released): each number gets one engine per run, which keeps what it drew. The pixmaps must go before the application
// object does, hence the post routine.
QHash<int, QIcon>& IconCache()
{
    static QHash<int, QIcon>* cache = [] {
        auto* created = new QHash<int, QIcon>();
        qAddPostRoutine([] { IconCache().clear(); });
        return created;
    }();
    return *cache;
}

// The background is a plain 24-bit bottom-up bitmap with the 40-byte header
// (the build's generator writes it so). Decoding that form here keeps the
// toolkit's image reader, which opens every image plugin it has before it
// reads even a BMP, out of start-up. Any other form: a null image.
QImage DecodeBottomUpBmp24(const QByteArray& bytes)
{
    auto u16 = [&](int at) { return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8); };
    auto u32 = [&](int at) { return static_cast<quint32>(u16(at)) | static_cast<quint32>(u16(at + 2)) << 16; };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || u32(14) != 40 || u16(26) != 1 || u16(28) != 24 ||
        u32(30) != 0)
        return QImage();
    const qint64 width = static_cast<qint32>(u32(18));
    const qint64 height = static_cast<qint32>(u32(22));
    const qint64 offset = u32(10);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return QImage();
    const qint64 stride = (width * 3 + 3) / 4 * 4;
    if (offset < 54 || offset + stride * height > bytes.size())
        return QImage();
    // Straight into the pixel format the window paints from, bottom row
    // first, in one pass on this thread: left to the toolkit, the BGR888
    // rows were converted by its thread pool, and starting the pool's
    // threads cost the start-up several times what the pixels do.
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const uchar* const pixels = reinterpret_cast<const uchar*>(bytes.constData() + offset);
    for (qint64 y = 0; y < height; ++y) {
        const uchar* src = pixels + (height - 1 - y) * stride;
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (qint64 x = 0; x < width; ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

}  // namespace

QIcon ResourceIcon(int id)
{
    QHash<int, QIcon>& cache = IconCache();
    auto found = cache.constFind(id);
    if (found != cache.constEnd())
        return *found;
    QIcon icon = DrawIcon(id);
    if (!icon.isNull())
        cache.insert(id, icon);
    return icon;
}

namespace {

// The window's background and the title strip both show bitmap 159: it is
// decoded once per run and the one pixmap shared (a QPixmap copy shares its
// pixels). Like the icons, it goes before the application object does.
QPixmap& BackgroundCache()
{
    static QPixmap* cache = [] {
        auto* created = new QPixmap();
        qAddPostRoutine([] { BackgroundCache() = QPixmap(); });
        return created;
    }();
    return *cache;
}

QPixmap DecodeBackground()
{
    QFile file(QStringLiteral(":/nimla/bitmaps/159.bmp"));
    if (!file.open(QIODevice::ReadOnly))
        return QPixmap();
    const QByteArray bytes = file.readAll();
    QImage image = DecodeBottomUpBmp24(bytes);
    if (!image.isNull())
        return QPixmap::fromImage(std::move(image));
    QPixmap pixmap;
    pixmap.loadFromData(bytes, "BMP");
    return pixmap;
}

}  // namespace

QPixmap ResourceBitmap(int id)
{
    if (id != kBackgroundBitmap)
        return QPixmap();
    QPixmap& cache = BackgroundCache();
    if (cache.isNull())
        cache = DecodeBackground();
    return cache;
}

}  // namespace nimla::ui
