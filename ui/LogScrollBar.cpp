#include "ui/LogScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace nimla::ui {

LogScrollBar::LogScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

LogScrollBar::Look LogScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The arrows' look may follow whether the bar is at either end.
    return {thumb, value() == minimum(), value() == maximum()};
}

bool LogScrollBar::event(QEvent* event)
{
    if (m_shown.Check(*this, *event, CurrentLook()))
        return true;
    return QScrollBar::event(event);
}

void LogScrollBar::paintEvent(QPaintEvent* event)
{
    m_shown.Painted(*this, redirected(nullptr), *event, CurrentLook());
    QScrollBar::paintEvent(event);
}

void LogScrollBar::sliderChange(SliderChange change)
{
    // A bar that shows itself only while it moves must be told at once.
    if (style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::sliderChange(change);
        return;
    }
    m_shown.Changed(*this);
}

}  // namespace nimla::ui
