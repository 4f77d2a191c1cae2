// The function buttons: which the station offers, how each looks, the sweep
// that locks and frees the column around a launch, and the component paths.
#include "manager/FunctionAvailability.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "contracts/SysEnvRecord.h"
#include "sysenv/SysEnvLibrary.h"
#include "ui/Colour.h"
#include "ui/IconButton.h"

namespace nimla {

namespace {

// The library's text lives only until the next call into it.
std::string Translated(const char* key)
{
    const char* text = SysEnvLibrary::Instance().GetLangueString(key);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

void CalibManagerDialog::SetupFunctionButtons(bool placedStart)
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    componentFileNames_ = kComponentFileNames;

    const FunctionAvailability availability =
        DecideFunctionAvailability(station.componentDir, StationMarkers(station), placedStart);
    available_ = availability.flags;
    for (int button : availability.disabledButtons)
        if (ui::IconButton* b = Button(button))
            b->setEnabled(false);

    for (const ButtonLook& look : kButtonLooks) {
        ui::IconButton* b = Button(look.button);
        if (b == nullptr)
            continue;
        if (look.translated)
            b->SetCaption(Translated(look.tooltip).c_str());
        b->SetIcons(look.hoverIcon, look.normalIcon);
        b->SetActiveBackgroundOffset(30);
        if (look.translated)
            b->SetTooltipText(Translated(look.tooltip).c_str(), true);
        else
            b->SetTooltipText(look.tooltip, true);
        b->DrawTransparent();
        b->SetActiveForegroundColour(ui::Rgb(200, 128, 0));
        b->DrawBorder(false);
    }
}

bool CalibManagerDialog::BuildComponentPaths()
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    // A path that does not fit the 299 characters of the field stays empty:
    // the launcher then cannot load it, where a cut path would load another file.
    for (int component = 0; component < kComponentCount; ++component)
        FormComponentPath(componentPaths_[component].componentPath, station.componentDir,
                          kComponentFileNames[component]);
    return true;
}

void CalibManagerDialog::SetFunctionButtons(std::int32_t function, bool enable)
{
    if (function == -1) {
        for (const SweepButton& sweep : kSweepButtons) {
            if (!available_[sweep.flag])
                continue;
            ui::IconButton* b = Button(sweep.button);
            b->setEnabled(enable);
            b->SetIcons(sweep.hoverIcon, sweep.normalIcon);
        }
        button1015_->setEnabled(enable);
        if (available_[kLiftAndStopFlag]) {
            button1012_->setEnabled(enable);
            button1013_->setEnabled(enable);
            button1018_->setEnabled(enable);
        }
        return;
    }
    for (const RunningButton& running : kRunningButtons) {
        if (running.function != function)
            continue;
        ui::IconButton* b = Button(running.button);
        b->setEnabled(enable);
        b->SetIcons(kRunningIcon, kRunningIcon);
        return;
    }
}

}  // namespace nimla
