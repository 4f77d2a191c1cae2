// Launching a calibration function: devices by group, the column locked
// around the component's own screen, versions, the port log.
#include <cstdio>

#include "devices/DeviceLibrarySet.h"
#include "devices/SerialSettings.h"
#include "manager/ManagerVersion.h"
#include "manager/ManagerCore.h"
#include "contracts/SysEnvRecord.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

namespace {

constexpr std::size_t kVersionBufferSize = 1024;

void AppendFormatted(std::string& log, const char* format, const char* value)
{
    char piece[128];
    std::snprintf(piece, sizeof piece, format, value);
    log += piece;
}

// Marks the window busy for the whole of one launch.
class LaunchScope {
public:
    explicit LaunchScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~LaunchScope() { flag_ = false; }
    LaunchScope(const LaunchScope&) = delete;
    LaunchScope& operator=(const LaunchScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

void ManagerCore::LaunchFunction(std::int32_t function)
{
    OutsideCall call(*this);
    if (!call.Entered())
        return;
    LaunchScope scope(launching_);

    for (const BenchAction& action : kBenchActions) {
        if (action.function == function) {
            RunBenchAction(action);
            return;
        }
    }
    const LaunchEntry* entry = FindLaunchEntry(function);
    if (entry == nullptr)
        return;

    const ComponentRect host = view_.HostRectangle();
    std::string portLog;
    SerialSettings settings;
    if (!PrepareDevices(*entry, settings, portLog))
        return;

    SetFunctionButtons(-1, false);
    SetFunctionButtons(function, true);
    view_.SetFunctionLabel(entry->label);

    const char* path = componentPaths_[entry->component].componentPath;
    {
        char version[kVersionBufferSize] = {};
        const std::int32_t found = SysEnvLibrary::Instance().GetVers(path, version);
        version[kVersionBufferSize - 1] = '\0';
        // The missing-entry result is no version found, not a version.
        if (found != 0 && found != SysEnvLibrary::kMissingEntry) {
            std::string status = "DevVer:";
            status += version;
            status += " ManVer:";
            status += ManagerVersion::Text();
            view_.SetStatusLine(status.c_str());
        } else {
            view_.SetStatusLine("Ver 4.0");
        }
    }

    const bool shown = ShowComponent(function, path, host);
    // After an unsafe fault the bench is safe and the window is ending:
    // nothing more is shown, released or called.
    if (abandoned_)
        return;
    if (!shown)
        view_.Message(entry->failureText, "", ManagerView::Buttons::Ok, ManagerView::Icon::Exclamation);

    SetFunctionButtons(-1, true);
    ReleaseDevices(*entry);

    if (!portLog.empty()) {
        const std::string appended = "\r\n" + portLog;
        logText_ += appended;
        // Only the new piece goes to the widget: setting the whole text again
        // made every launch slower than the last as the day's log grew.
        view_.AppendLog(appended.c_str());
    }
}

void ManagerCore::DeviceFailure(const char* text)
{
    view_.Message(text, "CalibManager", ManagerView::Buttons::Ok, ManagerView::Icon::Exclamation);
}

bool ManagerCore::PrepareDevices(const LaunchEntry& entry, SerialSettings& settings, std::string& portLog)
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    switch (entry.group) {
    case DeviceGroup::Dyno: {
        ParseSerialSettings(settings, station.dynoPortSettings);
        if (!devices.OpenDynoPort(settings.port, CommandLineNumber(settings.baud, sizeof settings.baud),
                                  CommandLineNumber(settings.dataBits, sizeof settings.dataBits),
                                  CommandLineNumber(settings.stopBits, sizeof settings.stopBits),
                                  settings.parity)) {
            DeviceFailure("开测功机串口失败!");
            return false;
        }
        openedGroup_ = entry.group;
        if (entry.portLog)
            AppendFormatted(portLog, "CgPort:%s ", settings.port);
        ParseSerialSettings(settings, station.inverterPortSettings);
        if (!devices.OpenInverter(settings.port))
            DeviceFailure("开变频器串口失败!");
        if (entry.portLog)
            AppendFormatted(portLog, "BpPort:%s ", settings.port);
        if (entry.inverterRate && devices.SetInverterRate(50.0f) != 0)
            portLog += "\r\nBp Rate:50.0 失败";
        return true;
    }
    case DeviceGroup::Bench:
        if (!devices.StartBench(station.flowMeterPortSettings, station.analyserPortSettings,
                                station.benchAuxPortSettings)) {
            DeviceFailure("开流量废气串口失败!");
            return false;
        }
        openedGroup_ = entry.group;
        return true;
    case DeviceGroup::SmokeBench:
        if (!devices.StartSmokeBench(station.smokeMeterPortSettings, "COM-1,9600,8,1,NONE")) {
            DeviceFailure("开烟度计串口失败!");
            return false;
        }
        openedGroup_ = entry.group;
        return true;
    case DeviceGroup::None:
        return true;
    }
    return true;
}

void ManagerCore::ReleaseDevices(const LaunchEntry& entry)
{
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    openedGroup_ = DeviceGroup::None;
    switch (entry.group) {
    case DeviceGroup::Dyno:
        devices.CloseDevice(DeviceKind::Serial);
        devices.CloseDevice(DeviceKind::Inverter);
        break;
    case DeviceGroup::Bench:
        devices.CloseDevice(DeviceKind::Bench);
        break;
    case DeviceGroup::SmokeBench:
        devices.CloseDevice(DeviceKind::SmokeBench);
        break;
    case DeviceGroup::None:
        break;
    }
}

bool ManagerCore::ShowComponent(std::int32_t function, const char* path, ComponentRect rect)
{
    // An empty path is a component path that was never formed (no component
    // directory, or a path too long for its field): nothing to load.
    if (path == nullptr || path[0] == '\0')
        return false;
    ComponentLibrary component;
    if (!LoadOrRecover(component, path))
        return false;
    if (!component.IsLoaded())
        return false;
    // A component without ExtShow has nothing to show, and that is no failure.
    if (!CallOrRecover(component, [&] { component.ExtShow(static_cast<std::intptr_t>(function), rect); }))
        return false;
    // Recovered in place after a throw or a fault at its entry: the library
    // stays loaded, as its code may still be on the way out of a frame we
    // abandoned.
    if (component.FaultCount() > 0) {
        component.Abandon();
        return false;
    }
    component.Unload();
    return true;
}

}  // namespace nimla
