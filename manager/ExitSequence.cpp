// Ending the window: the operator confirms, the calibration data component
// saves its parameters, the end flag is written for the line, the libraries
// are released.
#include <functional>
#include <string>

#include "devices/DeviceLibrarySet.h"
#include "manager/FunctionAvailability.h"
#include "manager/ManagerCore.h"
#include "contracts/SysEnvRecord.h"
#include "platform/FixedText.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

bool ManagerCore::SaveCalibrationParameters(const std::function<void()>& writeEndFlag)
{
    // The calibration data component saves its parameters, given the operator
    // tag in a writable 500-byte buffer. A throw or a processor fault inside it
    // must not cost the line its end flag; a library that faulted is left
    // loaded, as its state is unknown.
    const SysEnvRecord& station = ProgramSysEnvRecord();
    char buffer[500];
    if (station.componentDir[0] == '\0' ||
        !platform::JoinPath(buffer, sizeof buffer, station.componentDir, "Marrowin.cal"))
        return true;
    if (!PathExists(buffer))
        return true;
    ComponentLibrary data;
    // The exit was confirmed: after an unsafe fault the line gets its end
    // flag all the same, before the application object is told.
    if (!LoadOrRecover(data, buffer, writeEndFlag))
        return false;
    if (!data.IsLoaded())
        return true;
    platform::CopyFixedText(buffer, sizeof buffer, loginUser_.operatorTag);
    if (!CallOrRecover(data, [&] { data.ExtParamSave(reinterpret_cast<std::intptr_t>(buffer)); }, writeEndFlag))
        return false;
    if (data.FaultCount() > 0)
        data.Abandon();
    return true;
}

void ManagerCore::RequestExit()
{
    OutsideCall call(*this);
    if (!call.Entered())
        return;
    if (view_.Message("确定要退出标定操作 , 确定(退出),取消", "CalibManager", ManagerView::Buttons::OkCancel,
                        ManagerView::Icon::Question) != ManagerView::Answer::Ok)
        return;
    // Also what an unsafe fault of the data component leaves done: the exit
    // stays confirmed.
    bool endFlagWritten = true;
    auto writeEndFlag = [this, &endFlagWritten] {
        ended_ = true;
        if (endFlagPath_[0] != '\0')
            endFlagWritten = platform::StoreProfileString("CalibEnd", "EndFlag", "1", endFlagPath_);
    };
    if (!SaveCalibrationParameters(writeEndFlag))
        return;
    writeEndFlag();
    // The line's main program waits for this flag: a flag that could not be
    // written is said, naming the file, before the window goes.
    if (!endFlagWritten) {
        const std::string text = std::string("标定结束标志文件无法写入:\n") + endFlagPath_;
        view_.Message(text.c_str(), "CalibManager", ManagerView::Buttons::Ok, ManagerView::Icon::Exclamation);
    }
    SysEnvLibrary::Instance().Unload();
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    devices.CloseDevice(DeviceKind::Serial);
    devices.UnloadAll();
    view_.UseTitleFont(false);
    ended_ = true;
    view_.EndModalRun();
}

}  // namespace nimla
