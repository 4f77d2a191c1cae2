#include "ui/BDialog.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "presentation/BackgroundPlacement.h"
#include "resources/ResourceImages.h"
#include "ui/AccessibleTree.h"

namespace nimla::ui {

// The border lies over the controls as a window's frame lies outside its
// client area: a child of its own, painted last, that lets the pointer through.
// Made at the first SetThinBorder(true), after the dialog's controls, so it
// comes last in the child order the layout scaler walks and takes no control's
// carry slot.
class BDialog::Border : public QWidget {
public:
    explicit Border(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        HideFromAccessibleTree(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QColor(0, 0, 0));
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
};

BDialog::BDialog(int templateId, QWidget* parent) : QDialog(parent), m_templateId(templateId)
{
    InstallAccessibleTreeRules();
}

BDialog::~BDialog() = default;

void BDialog::SetBackgroundMode(int mode)
{
    m_mode = presentation::NextBackgroundMode(m_mode, mode);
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
    // Opaque tiles cover every pixel of the area: the dialog colour under
    // them would only be painted over.
    const bool covered = m_mode == Tile && !m_bitmap.isNull() && !m_bitmap.hasAlphaChannel();
    if (!covered)
        painter.fillRect(0, 0, W, H, palette().color(QPalette::Window));
    if (m_bitmap.isNull())
        return;
    const int w = m_bitmap.width();
    const int h = m_bitmap.height();
    switch (m_mode) {
    case Tile: {
        const presentation::TileGrid grid = presentation::TileBackground(w, h, W, H);
        for (int row = 0; row < grid.rows; ++row)
            for (int column = 0; column < grid.columns; ++column)
                painter.drawPixmap(column * w, row * h, m_bitmap);
        break;
    }
    case Centre: {
        const presentation::BitmapOrigin at = presentation::CentreBackground(w, h, W, H);
        painter.drawPixmap(at.x, at.y, m_bitmap);
        break;
    }
    case Stretch:
        painter.drawPixmap(QRect(0, 0, W, H), m_bitmap);
        break;
    default:
        break;
    }
}

void BDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Rectangle by rectangle: the area the opaque controls leave to paint is
    // a region, and the toolkit blends a bitmap into a region row by row on
    // its own thread pool (starting its threads at the first paint), where
    // into a rectangle it copies the rows.
    const QRegion& area = event->region();
    const bool split = area.rectCount() > 1;
    if (m_mode != Stretch || m_bitmap.isNull()) {
        for (const QRect& r : area) {
            if (split)
                painter.setClipRect(r);
            EraseBackground(painter, size());
        }
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const StretchInputs inputs{size(), ratio, m_bitmap.cacheKey(), palette().color(QPalette::Window).rgba()};
    if (m_stretched.isNull() || !(inputs == m_stretchInputs)) {
        QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        {
            QPainter offscreen(&picture);
            EraseBackground(offscreen, size());
        }
        m_stretched = std::move(picture);
        m_stretchInputs = inputs;
    }
    for (const QRect& r : area) {
        if (split)
            painter.setClipRect(r);
        painter.drawImage(0, 0, m_stretched);
    }
}

void BDialog::SetThinBorder(bool border)
{
    if (border && m_border == nullptr)
        m_border = new Border(this);
    if (m_border == nullptr)
        return;
    m_border->setGeometry(rect());
    m_border->setVisible(border);
    m_border->raise();
}

bool BDialog::HasThinBorder() const
{
    return m_border != nullptr && !m_border->isHidden();
}

void BDialog::ShowMaximisedOnScreen()
{
    if (QScreen* where = screen())
        setGeometry(where->availableGeometry());
    showMaximized();
}

bool BDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // After every resize handler of the derived window, a layout scaler's
    // pass among them: the border follows the window's edge, not a ratio.
    if (event->type() == QEvent::Resize && m_border != nullptr)
        m_border->setGeometry(rect());
    return handled;
}

}  // namespace nimla::ui
