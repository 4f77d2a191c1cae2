/*
 * Detects whether messages were taken on this thread during an object's lifetime: thread hooks
 * raise one shared counter, and each watch compares it with the value at its start.
 */
#include "win32/MessageLoopWatch.h"

namespace nimla::win32 {

namespace {

// One thread runs the window and every outside call; the count only grows.
unsigned long gTaken = 0;

LRESULT CALLBACK OnGetMessage(int code, WPARAM removal, LPARAM message)
{
    if (code == HC_ACTION && removal == PM_REMOVE)
        ++gTaken;
    // Passed on so that other hooks, including an outer watch's, still run.
    return CallNextHookEx(nullptr, code, removal, message);
}

LRESULT CALLBACK OnMessageFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0)
        ++gTaken;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

MessageLoopWatch::MessageLoopWatch() : start_(gTaken)
{
    const DWORD thread = GetCurrentThreadId();
    getMessage_ = SetWindowsHookExA(WH_GETMESSAGE, OnGetMessage, nullptr, thread);
    filter_ = SetWindowsHookExA(WH_MSGFILTER, OnMessageFilter, nullptr, thread);
}

MessageLoopWatch::~MessageLoopWatch()
{
    if (filter_ != nullptr)
        UnhookWindowsHookEx(filter_);
    if (getMessage_ != nullptr)
        UnhookWindowsHookEx(getMessage_);
}

// Nested watches may count one message several times, so only a difference matters, not its size.
bool MessageLoopWatch::SawItsOwnEventLoop() const { return gTaken != start_; }

}  // namespace nimla::win32
