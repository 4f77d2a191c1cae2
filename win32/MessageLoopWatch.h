#pragma once
#include <windows.h>

#include "manager/ManagerView.h"

namespace nimla::win32 {

// Outside code ran a message loop of its own while watched when any message
// was taken from this thread's queue (GetMessage or PeekMessage with removal,
// the way every modal loop takes them: a dialog, a message box, a menu) or a
// dialog's or message box's loop filtered one. Both hooks are the thread's
// own, set for the watch's lifetime; watches nest.
class MessageLoopWatch final : public ManagerView::CallWatch {
public:
    MessageLoopWatch();
    ~MessageLoopWatch() override;
    MessageLoopWatch(const MessageLoopWatch&) = delete;
    MessageLoopWatch& operator=(const MessageLoopWatch&) = delete;

    bool SawItsOwnEventLoop() const override;

private:
    HHOOK getMessage_ = nullptr;
    HHOOK filter_ = nullptr;
    unsigned long start_ = 0;
};

}  // namespace nimla::win32
