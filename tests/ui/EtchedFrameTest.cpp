#include "ui/EtchedFrame.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRegion>

#include <gtest/gtest.h>

namespace nimla::ui {
namespace {

// The frame as the toolkit's style draws a sunken box, and the frame of our
// own, each painted into a picture for the part of it a repaint reaches.
QImage Painted(QWidget& frame, const QRegion& reached)
{
    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 0, 255));
    frame.render(&image, QPoint(), reached, QWidget::DrawWindowBackground);
    return image;
}

TEST(EtchedFrame, DrawsWhatTheStylesSunkenBoxDrawsWhereverARepaintReachesIt)
{
    QWidget window;
    window.resize(200, 160);
    QLabel styled(&window);
    styled.setFrameStyle(QFrame::Box | QFrame::Sunken);
    styled.setGeometry(0, 0, 120, 90);
    EtchedFrame ours(&window);
    ours.setGeometry(0, 0, 120, 90);

    struct Case {
        const char* name;
        QRegion reached;
    };
    const Case cases[] = {
        {"the whole frame", QRegion(0, 0, 120, 90)},
        {"a strip across its left edge", QRegion(0, 30, 40, 20)},
        {"the bottom right corner", QRegion(100, 70, 20, 20)},
        {"two pieces, one inside, one on the top edge", QRegion(20, 20, 30, 30) + QRegion(60, 0, 20, 5)},
        {"only the inside", QRegion(10, 10, 60, 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Painted(ours, c.reached), Painted(styled, c.reached)) << c.name;
}

}  // namespace
}  // namespace nimla::ui
