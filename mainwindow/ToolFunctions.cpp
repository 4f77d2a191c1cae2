// Numbered tool screens of the tool component, asked for by the tool message
// and run from timer 1 so that the message itself returns at once.
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "mainwindow/SysEnvRecord.h"
#include "ui/MyBitmapStatic.h"

namespace nimla {

bool CalibManagerDialog::RunToolFunction(std::int32_t function)
{
    SysEnvRecord& station = ProgramSysEnvRecord();
    // The component covers the title strip and the host area.
    ComponentRect screen = HostRectangle();
    screen.top = TitleRectangle().top;

    if (toolComponent_.Load(station.toolComponentPath)) {
        toolComponent_.ExtUseDB(0);
        toolComponent_.ExtInit_47(reinterpret_cast<std::intptr_t>(this), 0);
        if (function >= 1 && function <= static_cast<std::int32_t>(kToolFunctionNames.size()))
            toolComponent_.ExtPrintScreen(reinterpret_cast<std::intptr_t>(kToolFunctionNames[function - 1]),
                                          reinterpret_cast<std::intptr_t>(station.toolScreenText), screen);
    }
    if (toolComponent_.IsLoaded()) {
        toolComponent_.ExtRelease();
        toolComponent_.Unload();
    }
    return true;
}

void CalibManagerDialog::OnToolMessage(std::intptr_t titleSelector, std::intptr_t function)
{
    for (const ToolTitle& title : kToolTitles) {
        if (title.selector == titleSelector) {
            titleStrip_->SetText(title.title);
            break;
        }
    }
    pendingToolFunction_ = -1;
    if (function >= kLowestToolRequest && function <= kHighestToolRequest) {
        pendingToolFunction_ = static_cast<std::int32_t>(function);
        toolTimer_.start(1, this);
    }
}

void CalibManagerDialog::OnStationMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (message == static_cast<std::uint32_t>(kToolMessageNumber))
        OnToolMessage(wParam, lParam);
}

}  // namespace nimla
