#pragma once
// The host area's scrolling credits: a text split into lines at a delimiter,
// moving upward one pixel per tick of its own timer and starting again from
// the bottom once the last line has left the top.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "presentation/CreditsScroll.h"

namespace nimla::ui {

class ScrollingCredits : public QWidget {
    Q_OBJECT
public:
    // The timer, the speeds' intervals (until changed by SetSpeed) and the
    // gradient modes are the shared arithmetic's.
    static constexpr int kTimerIdentifier = presentation::kCreditsTimerIdentifier;
    enum Speed { Slow = 0, Middle = 1, Fast = 2 };
    static constexpr int kSlowInterval = presentation::kCreditsSlowInterval;
    static constexpr int kMiddleInterval = presentation::kCreditsMiddleInterval;
    static constexpr int kFastInterval = presentation::kCreditsFastInterval;
    static constexpr int kGradientNone = presentation::kCreditsGradientNone;
    static constexpr int kGradientEdges = presentation::kCreditsGradientEdges;

    explicit ScrollingCredits(QWidget* parent = nullptr);

    // The text is split at every delimiter byte; double-byte GBK characters
    // are stepped over, so a delimiter that is also a possible second byte
    // never splits a character.
    void SetCredits(const char* gbkText, char lineDelimiter = '|');
    // Chooses the speed; a nonzero intervalMs also changes that speed's value.
    void SetSpeed(Speed selection, int intervalMs = 0);
    void SetBackgroundColour(std::uint32_t colour);
    void SetTransparent(bool transparent = true);
    void SetGradient(int mode);
    void SetTextColour(std::uint32_t colour);
    void StartScrolling();
    void StopScrolling();

    // One tick: one pixel up, wrapping after the last line.
    void Step();

    const QStringList& Lines() const { return m_lines; }
    Speed CurrentSpeed() const { return m_speed; }
    int Interval(Speed speed) const { return m_intervals[speed]; }
    bool IsScrolling() const { return m_timer.isActive(); }
    int ScrollOffset() const { return m_offset; }
    int LineHeight() const;
    // Pixels the text moves before it starts again: client height + text height.
    int Period() const;
    QColor BackgroundColour() const { return m_background; }
    bool IsTransparent() const { return m_transparent; }
    int Gradient() const { return m_gradient; }

    void PaintContent(QPainter& painter, int width, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    QTimer m_timer;
    Speed m_speed = Middle;
    int m_intervals[3] = {kSlowInterval, kMiddleInterval, kFastInterval};
    int m_offset = 0;
    QColor m_background;
    QColor m_textColour;
    bool m_transparent = false;
    int m_gradient = kGradientNone;
};

}  // namespace nimla::ui
