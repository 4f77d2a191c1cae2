#pragma once
// The log box's scroll bar: repainted when what it shows moves, not at every
// change of its range. The log, one line high, grows by a line at each
// launch; once its thumb is as short as the style draws one, the thumb sits
// at the end and the bar looks the same after every append, where the
// toolkit's bar repaints at each change of range and of value.
#include <QRect>
#include <QScrollBar>

#include "ui/ShownLook.h"

namespace nimla::ui {

class LogScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit LogScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    struct Look {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    ShownLook<Look> m_shown;
};

}  // namespace nimla::ui
