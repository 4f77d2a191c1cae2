#include "ui/LogScrollBar.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include "ui/LiveText.h"

namespace nimla::ui {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

QRect Thumb(QScrollBar& bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// A log one line high, appended to line by line: its bar is repainted while
// its thumb moves or shrinks, and left alone once the thumb, as short as the
// style draws it, sits at the end after every append.
TEST(LogScrollBar, RepaintsWhileItsThumbMovesAndNotOnceItStaysPut)
{
    QPlainTextEdit box;
    auto* bar = new LogScrollBar(Qt::Vertical, &box);
    box.setVerticalScrollBar(bar);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.setReadOnly(true);
    box.resize(120, 60);
    box.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);

    int moved = 0;
    int stayed = 0;
    for (int line = 0; line < 60; ++line) {
        const QRect before = Thumb(*bar);
        counter.paints = 0;
        AppendLogText(&box, QStringLiteral("\r\nCgPort:COM%1 BpPort:COM2 ").arg(line));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        if (Thumb(*bar) != before) {
            ++moved;
            EXPECT_GT(counter.paints, 0) << "line " << line << ": the thumb moved but the bar shows where it was";
        } else {
            ++stayed;
            EXPECT_EQ(counter.paints, 0) << "line " << line;
        }
    }
    // Both happened: the thumb shrank at first, then stayed at the end.
    EXPECT_GT(moved, 0);
    EXPECT_GT(stayed, 0);
}

}  // namespace
}  // namespace nimla::ui
