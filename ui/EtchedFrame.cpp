#include "ui/EtchedFrame.h"

#include <QPaintEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace nimla::ui {

EtchedFrame::EtchedFrame(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
}

void EtchedFrame::paintEvent(QPaintEvent* event)
{
    const QRect all = rect();
    const int line = frameWidth();
    // A repaint of a control inside reaches no line: nothing to draw.
    if ((event->region() - all.adjusted(line, line, -line, -line)).isEmpty())
        return;
    QPainter painter(this);
    qDrawShadeRect(&painter, all, palette(), true, lineWidth(), midLineWidth());
}

}  // namespace nimla::ui
