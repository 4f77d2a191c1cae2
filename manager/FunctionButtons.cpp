// The function buttons: which the station offers, how each looks, the sweep
// that locks and frees the column around a launch, and the component paths.
#include <string>

#include "manager/FunctionAvailability.h"
#include "manager/ManagerCore.h"
#include "contracts/SysEnvRecord.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

namespace {

// The library's text lives only until the next call into it.
std::string Translated(const char* key)
{
    const char* text = SysEnvLibrary::Instance().GetLangueString(key);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

void ManagerCore::SetupFunctionButtons(bool placedStart)
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    const FunctionAvailability availability =
        DecideFunctionAvailability(station.componentDir, StationMarkers(station), placedStart);
    available_ = availability.flags;
    for (int button : availability.disabledButtons)
        view_.EnableButton(button, false);

    for (const ButtonLook& look : kButtonLooks) {
        if (look.translated) {
            const std::string caption = Translated(look.tooltip);
            const std::string tooltip = Translated(look.tooltip);
            view_.SetButtonLook(look.button, caption.c_str(), tooltip.c_str(), look.hoverIcon, look.normalIcon);
        } else {
            view_.SetButtonLook(look.button, nullptr, look.tooltip, look.hoverIcon, look.normalIcon);
        }
    }
}

bool ManagerCore::BuildComponentPaths()
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    // A path that does not fit the 299 characters of the field stays empty:
    // the launcher then cannot load it, where a cut path would load another file.
    for (int component = 0; component < kComponentCount; ++component)
        FormComponentPath(componentPaths_[component].componentPath, station.componentDir,
                          kComponentFileNames[component]);
    return true;
}

void ManagerCore::SetFunctionButtons(std::int32_t function, bool enable)
{
    if (function == -1) {
        for (const SweepButton& sweep : kSweepButtons) {
            if (!available_[sweep.flag])
                continue;
            view_.EnableButton(sweep.button, enable);
            view_.SetButtonIcons(sweep.button, sweep.hoverIcon, sweep.normalIcon);
        }
        view_.EnableButton(1015, enable);
        if (available_[kLiftAndStopFlag]) {
            view_.EnableButton(1012, enable);
            view_.EnableButton(1013, enable);
            view_.EnableButton(1018, enable);
        }
        return;
    }
    for (const RunningButton& running : kRunningButtons) {
        if (running.function != function)
            continue;
        view_.EnableButton(running.button, enable);
        view_.SetButtonIcons(running.button, kRunningIcon, kRunningIcon);
        return;
    }
}

}  // namespace nimla
