#include "ui/BDialog.h"

#include <QPainter>

#include "resources/ResourceImages.h"

namespace nimla::ui {

BDialog::BDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId) {}

BDialog::~BDialog() = default;

void BDialog::SetBackgroundMode(int mode)
{
    if (mode == Tile || mode == Centre || mode == Stretch)
        m_mode = mode;
}

int BDialog::SetBackgroundBitmap(int resourceId)
{
    return SetBackgroundBitmap(ResourceBitmap(resourceId));
}

int BDialog::SetBackgroundBitmap(const QPixmap& bitmap)
{
    m_bitmap = bitmap;
    update();
    return m_bitmap.isNull() ? 1 : 0;
}

void BDialog::EraseBackground(QPainter& painter, const QSize& client) const
{
    const int W = client.width();
    const int H = client.height();
    painter.fillRect(0, 0, W, H, palette().color(QPalette::Window));
    if (m_bitmap.isNull())
        return;
    const int w = m_bitmap.width();
    const int h = m_bitmap.height();
    switch (m_mode) {
    case Tile:
        for (int y = 0; y < H; y += h)
            for (int x = 0; x < W; x += w)
                painter.drawPixmap(x, y, m_bitmap);
        break;
    case Centre: {
        const int x = w < W ? (W - w) / 2 : 0;
        const int y = h < H ? (H - h) / 2 : 0;
        painter.drawPixmap(x, y, m_bitmap);
        break;
    }
    case Stretch:
        painter.drawPixmap(QRect(0, 0, W, H), m_bitmap);
        break;
    default:
        break;
    }
}

void BDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    EraseBackground(painter, size());
}

}  // namespace nimla::ui
