// The window's events as the core takes them: a press routed to its
// function, the tool timer.
#include "manager/ManagerCore.h"

#include <utility>

namespace nimla {

ManagerCore::ManagerCore(ManagerView& view, std::vector<std::string> gbkArguments)
    : view_(view), arguments_(std::move(gbkArguments))
{
}

void ManagerCore::OnFunctionButton(int button)
{
    // A press that arrives while outside code runs (its own modal loop still
    // delivers the window's events) is ignored: outside calls never nest.
    if (callRunning_ || abandoned_)
        return;
    ToolRequestsWait wait(*this);
    switch (button) {
    case 1015:
        RequestExit();
        return;
    case 1021:
        InitialiseSystem();
        return;
    case 1008:
        RunToolFunction(1);
        return;
    case 1012:
        LaunchFunction(10);
        return;
    case 1013:
        LaunchFunction(11);
        return;
    case 1018:
        LaunchFunction(13);
        return;
    default:
        break;
    }
    for (const RunningButton& running : kRunningButtons) {
        if (running.button != button)
            continue;
        const LaunchEntry* entry = FindLaunchEntry(running.function);
        if (entry == nullptr || entry->title == nullptr)
            return;
        view_.SetTitleText(entry->title);
        LaunchFunction(running.function);
        view_.SetTitleText("标定检测工具");
        return;
    }
}

void ManagerCore::OnToolTimer()
{
    // Fired inside outside code's own loop: the request waits for the
    // running call to return.
    if (waitDepth_ > 0) {
        toolRunWaiting_ = true;
        return;
    }
    RunToolFunction(pendingToolFunction_);
}

}  // namespace nimla
