// Acting on the bench directly: lift up, lift down and emergency stop through
// the dynamometer's serial library, and removing the stored loss data.
#include <string>

#include "devices/DeviceLibrarySet.h"
#include "devices/SerialSettings.h"
#include "manager/FunctionAvailability.h"
#include "manager/ManagerCore.h"
#include "contracts/SysEnvRecord.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

namespace {

// Removes [SUPERLOSEPOWER] from one file of the calibration data directory.
// With an empty directory, or a path beyond the 259 characters of the
// profile path, no path is formed and that file is left alone. A file that
// had the section and could not be rewritten (read-only, its directory
// read-only, a directory or a FIFO in its place) is added to `failed`: the
// operator must not be told the loss data went when it is still there.
void RemoveLossData(const char* calibDataDir, const char* fileName, std::string& failed)
{
    char path[260];
    if (calibDataDir[0] == '\0' || !platform::JoinPath(path, sizeof path, calibDataDir, fileName))
        return;
    // A file that is not there holds no loss data to fail on.
    if (!platform::StoreProfileString("SUPERLOSEPOWER", nullptr, nullptr, path) && PathExists(path))
        failed += std::string(path) + "\n";
}

}  // namespace

void ManagerCore::RunBenchAction(const BenchAction& action)
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    SerialSettings settings;
    ParseSerialSettings(settings, station.dynoPortSettings);
    if (!devices.OpenDynoPort(settings.port, CommandLineNumber(settings.baud, sizeof settings.baud),
                              CommandLineNumber(settings.dataBits, sizeof settings.dataBits),
                              CommandLineNumber(settings.stopBits, sizeof settings.stopBits), settings.parity)) {
        view_.Message("开测功机串口失败!", "CalibManager", ManagerView::Buttons::Ok,
                        ManagerView::Icon::Exclamation);
        return;
    }
    platform::SleepMilliseconds(1);
    if (!devices.SendDynoCommand(action.command, 0, 0)) {
        std::string text = action.refusal;
        if (action.translated) {
            const char* shown = SysEnvLibrary::Instance().GetLangueString(action.refusal);
            text = shown != nullptr ? shown : "";
        }
        view_.Message(text.c_str(), "CalibManager", ManagerView::Buttons::Ok, ManagerView::Icon::Exclamation);
    }
    devices.CloseDevice(DeviceKind::Serial);
}

void ManagerCore::InitialiseSystem()
{
    OutsideCall call(*this);
    if (!call.Entered())
        return;
    if (view_.Message("1.删除损耗数据\n\r", "初始化系统", ManagerView::Buttons::OkCancel,
                        ManagerView::Icon::None) != ManagerView::Answer::Ok)
        return;
    const SysEnvRecord& station = ProgramSysEnvRecord();
    std::string failed;
    RemoveLossData(station.calibDataDir, "calib.ini", failed);
    RemoveLossData(station.calibDataDir, "CalibResult.ini", failed);
    if (!failed.empty()) {
        const std::string text = "损耗数据未能删除, 以下文件无法修改:\n" + failed;
        view_.Message(text.c_str(), "CalibManager", ManagerView::Buttons::Ok, ManagerView::Icon::Exclamation);
        return;
    }
    view_.Message("已经进行初始化如下项目\n\r\n\r1.删除损耗数据\n\r", "初始化系统结束", ManagerView::Buttons::Ok,
                    ManagerView::Icon::None);
}

}  // namespace nimla
