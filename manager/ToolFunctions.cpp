// Numbered tool screens of the tool component, asked for by the tool message
// and run from timer 1 so that the message itself returns at once.
#include "manager/ManagerCore.h"
#include "contracts/SysEnvRecord.h"

#include <functional>

namespace nimla {

bool ManagerCore::RunToolFunction(std::int32_t function)
{
    OutsideCall call(*this);
    if (!call.Entered())
        return false;
    SysEnvRecord& station = ProgramSysEnvRecord();
    // The component covers the title strip and the host area.
    ComponentRect screen = view_.HostRectangle();
    screen.top = view_.TitleRectangle().top;

    ComponentLibrary& tool = toolComponent_;
    // Each step false when the tool faulted unsafely: nothing more reaches it.
    auto step = [&](const std::function<void()>& entry) { return CallOrRecover(tool, entry); };
    if (!LoadOrRecover(tool, station.toolComponentPath))
        return false;
    if (tool.IsLoaded()) {
        if (!step([&] { tool.ExtUseDB(0); }) ||
            !step([&] { tool.ExtInit_47(view_.NativeHandle(), 0); }))
            return false;
        if (function >= 1 && function <= static_cast<std::int32_t>(kToolFunctionNames.size()) &&
            !step([&] {
                tool.ExtPrintScreen(reinterpret_cast<std::intptr_t>(kToolFunctionNames[function - 1]),
                                    reinterpret_cast<std::intptr_t>(station.toolScreenText), screen);
            }))
            return false;
    }
    if (tool.IsLoaded()) {
        if (!step([&] { tool.ExtRelease(); }))
            return false;
        tool.Unload();
    }
    return true;
}

void ManagerCore::OnToolMessage(std::intptr_t titleSelector, std::intptr_t function)
{
    // Before the end of initialisation the window cannot be reached: no tool
    // screen before the operator has logged in.
    if (!initialised_ || abandoned_)
        return;
    if (waitDepth_ > 0) {
        titleWaiting_ = true;
        waitingTitleSelector_ = titleSelector;
    } else {
        ApplyToolTitle(titleSelector);
    }
    pendingToolFunction_ = -1;
    if (function >= kLowestToolRequest && function <= kHighestToolRequest) {
        pendingToolFunction_ = static_cast<std::int32_t>(function);
        if (waitDepth_ > 0)
            toolRunWaiting_ = true;
        else
            view_.StartToolTimer();
    }
}

void ManagerCore::OnStationMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (message == static_cast<std::uint32_t>(kToolMessageNumber))
        OnToolMessage(wParam, lParam);
}

}  // namespace nimla
