// Ending the window: the operator confirms, the calibration data component
// saves its parameters, the end flag is written for the line, the libraries
// are released.
#include <QLabel>

#include <string>

#include "devices/DeviceLibrarySet.h"
#include "mainwindow/FunctionAvailability.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "mainwindow/SysEnvRecord.h"
#include "platform/DynamicLibrary.h"
#include "platform/FaultGuard.h"
#include "platform/FixedText.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "sysenv/SysEnvLibrary.h"
#include "ui/MessageBoxes.h"

namespace nimla {

namespace {

using ExtParamSaveEntry = std::int32_t (*)(std::intptr_t);

// The calibration data component saves its parameters, given the operator
// tag in a writable 500-byte buffer. A throw or a processor fault inside it
// must not cost the line its end flag: the call runs behind the fault guard,
// and a library that faulted is left loaded, as its state is unknown.
void SaveCalibrationParameters(const char* componentDir, const char* operatorTag)
{
    char buffer[500];
    if (componentDir[0] == '\0' || !platform::JoinPath(buffer, sizeof buffer, componentDir, "Marrowin.cal"))
        return;
    if (!PathExists(buffer))
        return;
    platform::LibraryHandle library = platform::OpenLibrary(buffer);
    if (library == nullptr)
        return;
    auto save = reinterpret_cast<ExtParamSaveEntry>(platform::FindSymbol(library, "ExtParamSave"));
    platform::CopyFixedText(buffer, sizeof buffer, operatorTag);
    bool completed = true;
    if (save != nullptr) {
        bool threw = false;
        const bool returned = platform::RunGuarded([&] {
            try {
                save(reinterpret_cast<std::intptr_t>(buffer));
            } catch (...) {
                threw = true;
            }
        });
        completed = returned && !threw;
    }
    if (completed)
        platform::CloseLibrary(library);
}

}  // namespace

void CalibManagerDialog::RequestExit()
{
    if (ui::ShowMessage(this, "确定要退出标定操作 , 确定(退出),取消", "CalibManager", ui::MessageButtons::OkCancel,
                        ui::MessageIcon::Question) != ui::MessageAnswer::Ok)
        return;
    const SysEnvRecord& station = ProgramSysEnvRecord();
    SaveCalibrationParameters(station.componentDir, loginUser_.operatorTag);
    // The line's main program waits for this flag: a flag that could not be
    // written is said, naming the file, before the window goes.
    if (endFlagPath_[0] != '\0' && !platform::StoreProfileString("CalibEnd", "EndFlag", "1", endFlagPath_)) {
        const std::string text = std::string("标定结束标志文件无法写入:\n") + endFlagPath_;
        ui::ShowMessage(this, text.c_str(), "CalibManager", ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
    }
    SysEnvLibrary::Instance().Unload();
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    devices.CloseDevice(DeviceKind::Serial);
    devices.UnloadAll();
    titleFont_.reset();
    functionLabel_->setFont(font());
    ended_ = true;
    done(QDialog::Rejected);
}

}  // namespace nimla
