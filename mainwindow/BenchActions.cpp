// Acting on the bench directly: lift up, lift down and emergency stop through
// the dynamometer's serial library, and removing the stored loss data.
#include <string>

#include "devices/DeviceLibrarySet.h"
#include "manager/FunctionAvailability.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "contracts/SysEnvRecord.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "sysenv/SysEnvLibrary.h"
#include "ui/MessageBoxes.h"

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

void CalibManagerDialog::RunBenchAction(const BenchAction& action)
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    SerialSettings settings;
    ParseSerialSettings(settings, station.dynoPortSettings);
    if (!devices.OpenDynoPort(settings.port, CommandLineNumber(settings.baud, sizeof settings.baud),
                              CommandLineNumber(settings.dataBits, sizeof settings.dataBits),
                              CommandLineNumber(settings.stopBits, sizeof settings.stopBits), settings.parity)) {
        ui::ShowMessage(this, "开测功机串口失败!", "CalibManager", ui::MessageButtons::Ok,
                        ui::MessageIcon::Exclamation);
        return;
    }
    platform::SleepMilliseconds(1);
    if (!devices.SendDynoCommand(action.command, 0, 0)) {
        std::string text = action.refusal;
        if (action.translated) {
            const char* shown = SysEnvLibrary::Instance().GetLangueString(action.refusal);
            text = shown != nullptr ? shown : "";
        }
        ui::ShowMessage(this, text.c_str(), "CalibManager", ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
    }
    devices.CloseDevice(DeviceKind::Serial);
}

void CalibManagerDialog::InitialiseSystem()
{
    OutsideCall call(*this);
    if (!call.Entered())
        return;
    if (ui::ShowMessage(this, "1.删除损耗数据\n\r", "初始化系统", ui::MessageButtons::OkCancel,
                        ui::MessageIcon::None) != ui::MessageAnswer::Ok)
        return;
    const SysEnvRecord& station = ProgramSysEnvRecord();
    std::string failed;
    RemoveLossData(station.calibDataDir, "calib.ini", failed);
    RemoveLossData(station.calibDataDir, "CalibResult.ini", failed);
    if (!failed.empty()) {
        const std::string text = "损耗数据未能删除, 以下文件无法修改:\n" + failed;
        ui::ShowMessage(this, text.c_str(), "CalibManager", ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
        return;
    }
    ui::ShowMessage(this, "已经进行初始化如下项目\n\r\n\r1.删除损耗数据\n\r", "初始化系统结束", ui::MessageButtons::Ok,
                    ui::MessageIcon::None);
}

}  // namespace nimla
