#pragma once
// A hollow etched frame (a static of the etched-frame style): two shade lines
// round its edge and nothing inside. Frames lie over the controls they
// surround, so every repaint of one of those controls repaints the frame too;
// it draws its lines itself, as the toolkit's style would (sunken shade lines
// in the palette's dark and light), and only where a repaint reaches them.
#include <QLabel>

namespace nimla::ui {

class EtchedFrame : public QLabel {
    Q_OBJECT
public:
    explicit EtchedFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace nimla::ui
