#pragma once
#include <QMetaObject>
#include <QList>

#include "manager/ManagerView.h"

class QWidget;

namespace nimla {

// Tells whether outside code ran an event loop or left a window of its own
// while it was being watched. A component that shows its screen runs the
// toolkit's loop inside our call (its dialog's exec, processEvents): a fault
// or a throw that jumps out of that abandons the loop's frames and the
// dispatcher's state half-way, and its window stays registered with the
// toolkit. From there the process cannot go on safely.
//
// Every pass of the event dispatcher (blocking or not) counts, and so does a
// top-level window that was not there when the watch began. Watch only the
// outside call itself: the window's own message boxes would count as well.
class OutsideCodeWatch : public ManagerView::CallWatch {
public:
    OutsideCodeWatch();
    ~OutsideCodeWatch() override;
    OutsideCodeWatch(const OutsideCodeWatch&) = delete;
    OutsideCodeWatch& operator=(const OutsideCodeWatch&) = delete;

    bool SawItsOwnEventLoop() const override;

private:
    int passes_ = 0;
    QMetaObject::Connection aboutToBlock_;
    QMetaObject::Connection awake_;
    QList<QWidget*> windowsBefore_;
};

}  // namespace nimla
