#include "resources/ResourceImages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace nimla::ui {

namespace {

// The pictures are drawn in the normal colour; the icon shown under the mouse
// is the same picture in the hover colour.
constexpr char kNormalColour[] = "#1f4e79";
constexpr char kHoverColour[] = "#c87800";

struct IconEntry {
    int id;
    const char* picture;
    bool hover;
};

constexpr IconEntry kIcons[] = {
    {128, "application", false},
    {130, "liftdown", false},  {131, "liftdown", true},
    {132, "liftup", false},    {133, "liftup", true},
    {134, "torque", true},     {135, "torque", false},
    {136, "loss", true},       {137, "loss", false},
    {138, "inertia", true},    {139, "inertia", false},
    {140, "coast", true},      {141, "coast", false},
    {142, "gas", true},        {143, "gas", false},
    {144, "spare", false},
    {145, "smoke", true},      {146, "smoke", false},
    {147, "warmup", false},    {148, "warmup", true},
    {149, "speed", true},      {150, "speed", false},
    {151, "flow", true},       {152, "flow", false},
    {153, "spare", true},      {154, "spare", false},
    {155, "running", false},
    {156, "spare", false},
    {157, "return", false},    {158, "return", true},
    {159, "spare", false},
    {160, "data", true},       {161, "data", false},
    {162, "emergency", false}, {163, "emergency", true},
    {164, "initialise", false},
};

const IconEntry* FindIcon(int id)
{
    for (const IconEntry& entry : kIcons)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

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
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return QIcon();
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Drawing an icon from its picture costs about a millisecond, and the button
// column sets every icon again at each launch (locked, then released): each
// number is drawn once per run. The pixmaps must go before the application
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

QPixmap ResourceBitmap(int id)
{
    if (id != kBackgroundBitmap)
        return QPixmap();
    return QPixmap(QStringLiteral(":/nimla/bitmaps/159.bmp"));
}

}  // namespace nimla::ui
