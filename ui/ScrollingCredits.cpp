/*
 * Scrolls centred lines of text up through a widget, driven by its own timer. Each timeout calls
 * Step, which advances the offset, wraps it at Period and schedules a paint; PaintContent then
 * derives every line's position from that one offset. Setting new credits rewinds the offset but
 * neither starts nor stops the timer.
 */
#include "ui/ScrollingCredits.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include "presentation/CreditsScroll.h"
#include "ui/Colour.h"
#include "ui/Text.h"

namespace nimla::ui {

ScrollingCredits::ScrollingCredits(QWidget* parent) : QWidget(parent)
{
    m_background = palette().color(QPalette::Window);
    m_textColour = palette().color(QPalette::WindowText);
    m_timer.setInterval(m_intervals[m_speed]);
    connect(&m_timer, &QTimer::timeout, this, &ScrollingCredits::Step);
}

void ScrollingCredits::SetCredits(const char* gbkText, char lineDelimiter)
{
    m_lines.clear();
    // The split works on GBK bytes, so it has to come before the conversion to Unicode.
    for (const std::string& line : presentation::SplitCreditLines(gbkText != nullptr ? gbkText : "", lineDelimiter))
        m_lines.push_back(fromGbk(line));
    setAccessibleName(m_lines.join(u'\n').trimmed());
    // An offset left from a longer text could lie beyond the new text's period.
    m_offset = 0;
    update();
}

void ScrollingCredits::SetSpeed(Speed selection, int intervalMs)
{
    // The selection indexes m_intervals, which has three entries.
    if (selection < Slow || selection > Fast)
        return;
    if (intervalMs > 0)
        m_intervals[selection] = intervalMs;
    m_speed = selection;
    // A running timer takes up the new interval at once; a stopped one stays stopped.
    m_timer.setInterval(m_intervals[selection]);
}

void ScrollingCredits::SetBackgroundColour(std::uint32_t colour)
{
    m_background = FromColourRef(colour);
    update();
}

void ScrollingCredits::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void ScrollingCredits::SetGradient(int mode)
{
    m_gradient = mode;
    update();
}

void ScrollingCredits::SetTextColour(std::uint32_t colour)
{
    m_textColour = FromColourRef(colour);
    update();
}

void ScrollingCredits::StartScrolling()
{
    m_timer.start(m_intervals[m_speed]);
}

void ScrollingCredits::StopScrolling()
{
    m_timer.stop();
}

int ScrollingCredits::LineHeight() const
{
    return QFontMetrics(font()).lineSpacing();
}

int ScrollingCredits::Period() const
{
    return presentation::CreditsPeriod(height(), LineHeight(), static_cast<int>(m_lines.size()));
}

void ScrollingCredits::Step()
{
    // The period is worked out afresh on each tick, so a changed height or font moves the wrapping
    // point without further calls.
    m_offset = presentation::NextCreditsOffset(m_offset, Period());
    update();
}

void ScrollingCredits::PaintContent(QPainter& painter, int width, int height) const
{
    if (!m_transparent)
        painter.fillRect(0, 0, width, height, m_background);

    painter.save();
    painter.setFont(font());
    painter.setPen(m_textColour);
    const int lineHeight = LineHeight();
    for (int i = 0; i < m_lines.size(); ++i) {
        const int y = presentation::CreditLineTop(height, m_offset, lineHeight, i);
        if (presentation::CreditLineShows(y, lineHeight, height))
            painter.drawText(QRect(0, y, width, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, m_lines[i]);
    }
    painter.restore();

    if (m_gradient == kGradientEdges) {
        const int band = presentation::CreditsFadeBand(height);
        if (band > 0) {
            // Both ends share one colour and differ only in alpha, so the fade does not pass
            // through another hue. It is painted after the text so that the lines dissolve into
            // it.
            QColor solid = m_background;
            QColor clear = m_background;
            clear.setAlpha(0);
            QLinearGradient topFade(0, 0, 0, band);
            topFade.setColorAt(0, solid);
            topFade.setColorAt(1, clear);
            painter.fillRect(0, 0, width, band, topFade);
            // With a height of 100 and a band of 20, this runs from clear at 80 to solid at 100.
            QLinearGradient bottomFade(0, height - band, 0, height);
            bottomFade.setColorAt(0, clear);
            bottomFade.setColorAt(1, solid);
            painter.fillRect(0, height - band, width, band, bottomFade);
        }
    }
}

void ScrollingCredits::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintContent(painter, width(), height());
}

}  // namespace nimla::ui
