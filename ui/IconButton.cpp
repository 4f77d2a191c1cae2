#include "ui/IconButton.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "presentation/IconButtonLook.h"
#include "resources/ResourceImages.h"
#include "ui/Colour.h"
#include "ui/Text.h"

namespace nimla::ui {

IconButton::IconButton(QWidget* parent) : QPushButton(parent)
{
    m_inactiveBackground = palette().color(QPalette::Button);
    m_activeBackground = m_inactiveBackground;
    m_activeForeground = palette().color(QPalette::ButtonText);
    setAttribute(Qt::WA_Hover);
    setIconSize(QSize(kIconSize, kIconSize));
}

void IconButton::SetCaption(const char* gbkCaption)
{
    setText(fromGbk(gbkCaption));
    UpdateAccessibleName();
}

void IconButton::SetIcons(int hoverIconId, int normalIconId)
{
    SetIcons(hoverIconId != 0 ? ResourceIcon(hoverIconId) : QIcon(),
             normalIconId != 0 ? ResourceIcon(normalIconId) : QIcon());
}

void IconButton::SetIcons(const QIcon& hover, const QIcon& normal)
{
    // The launcher's sweep gives every button its pair again at each press:
    // a pair it already shows costs no new layout and no repaint.
    if (hover.cacheKey() == m_hoverIcon.cacheKey() && normal.cacheKey() == m_normalIcon.cacheKey())
        return;
    m_hoverIcon = hover;
    m_normalIcon = normal;
    setIcon(normal);
    update();
}

void IconButton::SetActiveBackgroundOffset(int offset, bool repaint)
{
    m_activeBackground = FromColourRef(presentation::ShiftColour(ToColourRef(m_activeBackground), offset));
    if (repaint)
        update();
}

void IconButton::SetActiveForegroundColour(std::uint32_t colour, bool repaint)
{
    m_activeForeground = FromColourRef(colour);
    if (repaint)
        update();
}

void IconButton::SetTooltipText(const char* gbkText, bool activate)
{
    m_tooltip = fromGbk(gbkText);
    m_tooltipActive = activate;
    ApplyTooltip();
    UpdateAccessibleName();
}

void IconButton::ActivateTooltip(bool active)
{
    m_tooltipActive = active;
    ApplyTooltip();
}

void IconButton::ApplyTooltip()
{
    setToolTip(m_tooltipActive ? m_tooltip : QString());
}

void IconButton::DrawTransparent(bool repaint)
{
    m_transparent = true;
    setAutoFillBackground(false);
    if (repaint)
        update();
}

void IconButton::DrawBorder(bool border, bool repaint)
{
    m_border = border;
    setFlat(!border);
    if (repaint)
        update();
}

// A button without a caption (the return button) is still named for the
// accessibility tree, by its tooltip.
void IconButton::UpdateAccessibleName()
{
    setAccessibleName(!text().isEmpty() ? text() : m_tooltip);
}

// Dotted, a few pixels inside the edge, in the colour the caption takes under
// the mouse: the system's focus rectangle in this button's own colours, so a
// borderless, transparent button still shows which one Space would press.
void IconButton::DrawFocusMark(QPainter& painter, const QRect& area) const
{
    const QRect mark = FocusMarkRect(area);
    if (mark.width() < 2 || mark.height() < 2)
        return;
    painter.save();
    // Every other pixel, as the system's focus rectangle.
    QPen pen(m_activeForeground);
    pen.setWidth(1);
    pen.setDashPattern({1.0, 1.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mark.adjusted(0, 0, -1, -1));
    painter.restore();
}

QRect IconButton::FocusMarkRect(const QRect& area)
{
    return area.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
}

void IconButton::focusInEvent(QFocusEvent* event)
{
    update();
    QPushButton::focusInEvent(event);
}

void IconButton::focusOutEvent(QFocusEvent* event)
{
    update();
    QPushButton::focusOutEvent(event);
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void IconButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hovered = false;
    QPushButton::changeEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    const bool active = m_hovered && isEnabled();

    if (m_transparent) {
        if (active) {
            QColor wash = m_activeBackground;
            wash.setAlpha(128);
            painter.fillRect(area, wash);
        }
    } else {
        painter.fillRect(area, active ? m_activeBackground : m_inactiveBackground);
    }

    if (m_border) {
        const QPalette& pal = palette();
        const bool down = isDown();
        painter.setPen(down ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(down ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }

    const int shift = isDown() ? 1 : 0;
    const QIcon& icon = active && !m_hoverIcon.isNull() ? m_hoverIcon : m_normalIcon;
    int textLeft = 4;
    if (!icon.isNull()) {
        const int side = std::min(kIconSize, area.height() - 2);
        const QRect iconRect(4 + shift, (area.height() - side) / 2 + shift, side, side);
        icon.paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        textLeft = iconRect.right() + 5;
    }

    if (hasFocus())
        DrawFocusMark(painter, area);

    if (!text().isEmpty()) {
        // Not under the mouse the caption takes the window's control text
        // colour as it is now (the main window sets it after creating its
        // buttons); a disabled caption is grey whatever that colour is, as the
        // system draws unavailable buttons, so the operator never reads an
        // unavailable function as a highlighted one.
        QColor pen = active ? m_activeForeground : InactiveForegroundColour();
        if (!isEnabled())
            pen = QColor(128, 128, 128);
        painter.setPen(pen);
        painter.setFont(font());
        DrawCaption(painter, QRect(textLeft + shift, shift, area.width() - textLeft - 4, area.height()));
    }
}

// One line centred in box and cut at its edges: what the toolkit's drawText
// does for a centred single line, with the shaping kept between paints.
void IconButton::DrawCaption(QPainter& painter, const QRect& box)
{
    if (!m_caption || m_captionText != text() || m_captionFont != font() ||
        m_captionDirection != painter.layoutDirection() || m_captionDpi != painter.device()->logicalDpiY()) {
        m_captionText = text();
        m_captionDpi = painter.device()->logicalDpiY();
        m_captionFont = font();
        m_captionDirection = painter.layoutDirection();
        QString line = m_captionText;
        for (QChar& c : line)
            if (c == u'\n' || c == QChar::LineSeparator)
                c = u' ';
        m_caption = std::make_unique<QTextLayout>(line, painter.font(), painter.device());
        QTextOption option;
        option.setTextDirection(m_captionDirection);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        m_caption->setTextOption(option);
        m_caption->setCacheEnabled(true);
        m_caption->beginLayout();
        QTextLine first = m_caption->createLine();
        if (first.isValid()) {
            first.setLineWidth(0x01000000);
            first.setPosition(QPointF(0, 0));
        }
        m_caption->endLayout();
    }
    if (m_caption->lineCount() == 0)
        return;
    const QTextLine line = m_caption->lineAt(0);
    const qreal width = line.naturalTextWidth();
    const qreal height = line.height();
    const qreal top = box.y() + (box.height() - height) / 2;
    const QRectF bounds(box.x() + (box.width() - width) / 2, top, width, height);
    const bool cut = !QRectF(box).contains(bounds);
    if (cut) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(box.x() + (box.width() - line.horizontalAdvance()) / 2, top));
    if (cut)
        painter.restore();
}

}  // namespace nimla::ui
