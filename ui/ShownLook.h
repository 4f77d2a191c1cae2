#pragma once
// What the window last showed of a control, for controls whose look can
// change and change back before anything is painted: the column is locked
// and freed around a component that may return at once, the title strip is
// set and set back around it. Such a control asks for its repaint only when
// the event loop next turns, and only if what it would show then differs
// from what the window shows of it. A component that runs its own loop turns
// it, so a locked column is still painted locked while the component's
// screen is up; one that returns at once leaves nothing to paint.
#include <QEvent>
#include <QPaintEvent>
#include <QWidget>

#include <optional>
#include <utility>

namespace nimla::ui {

// The event a control is sent to compare its look once the loop turns.
QEvent::Type ShownLookCheckEvent();

// Sends control the check event when the loop next turns. Every control that
// asks before that turn shares one posted event: a press changes a dozen
// controls, and each posted event wakes the loop's dispatcher again.
void RequestLookCheck(QWidget& control);

// Where a paint going to target (the control's redirected() device) lands:
// in the control's window (its backing store), in a picture of it taken by
// grab or render, or somewhere it cannot tell.
enum class PaintTarget { Window, Picture, Unknown };
PaintTarget PaintTargetOf(const QWidget& control, const QPaintDevice* target);

template <typename Look>
class ShownLook {
public:
    // After every change of look that would have asked for a repaint.
    void Changed(QWidget& control)
    {
        if (checkPosted_)
            return;
        checkPosted_ = true;
        RequestLookCheck(control);
    }

    // From the control's paintEvent, with where it paints (its redirected())
    // and the look it paints.
    void Painted(const QWidget& control, const QPaintDevice* target, const QPaintEvent& event, const Look& look)
    {
        switch (PaintTargetOf(control, target)) {
        case PaintTarget::Picture:
            return;  // the window still shows what it showed
        case PaintTarget::Unknown:
            shown_.reset();  // it may show this look now: the next check repaints
            return;
        case PaintTarget::Window:
            break;
        }
        if ((QRegion(control.rect()) - event.region()).isEmpty())
            shown_ = look;
        else if (shown_ && !(*shown_ == look))
            shown_.reset();  // part old look, part new: nothing known
    }

    // From the control's event(): true when the event was the check, which
    // repaints the control if its look is not what the window shows.
    bool Check(QWidget& control, const QEvent& event, const Look& current)
    {
        if (event.type() != ShownLookCheckEvent())
            return false;
        checkPosted_ = false;
        if (!shown_ || !(*shown_ == current))
            control.update();
        return true;
    }

private:
    std::optional<Look> shown_;
    bool checkPosted_ = false;
};

}  // namespace nimla::ui
