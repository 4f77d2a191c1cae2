// Start-up of the main window: command line, station configuration, function
// buttons, login and rights check, device libraries, versions and the
// window's dress.
#include <cstdio>
#include <cstring>

#include "devices/DeviceLibrarySet.h"
#include "contracts/LibraryPathsRecord.h"
#include "manager/FunctionAvailability.h"
#include "manager/ManagerVersion.h"
#include "manager/ManagerCore.h"
#include "contracts/SysEnvRecord.h"
#include "platform/FixedText.h"
#include "platform/Files.h"
#include "resources/StringTable.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

namespace {

// String resource 101: the about item of the window menu.
constexpr const char* kAboutMenuText = resources::StringResourceText(resources::kAboutMenuString);
// What the version texts may hold; the library writes without being told a size.
constexpr std::size_t kVersionBufferSize = 1024;

// The library tells its load failure through a plain function: the view of
// the window being initialised answers it, before that window exists.
ManagerView* loadFailureView = nullptr;

void ReportSysEnvLoadFailure(const char* gbkText)
{
    if (loadFailureView != nullptr)
        loadFailureView->Message(gbkText, nullptr, ManagerView::Buttons::Ok, ManagerView::Icon::Exclamation, true);
}

std::string ExecutableBaseName(const std::string& program)
{
    std::size_t start = program.find_last_of("/\\");
    start = start == std::string::npos ? 0 : start + 1;
    std::string name = program.substr(start);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

}  // namespace

ManagerCore::~ManagerCore()
{
    // The library keeps its reporter: it must not reach a view that is gone.
    if (loadFailureView == &view_)
        loadFailureView = nullptr;
}

bool ManagerCore::InitWindow()
{
    OutsideCall call(*this);
    if (!call.Entered())
        return false;
    SysEnvLibrary& sysEnv = SysEnvLibrary::Instance();
    SysEnvRecord& station = ProgramSysEnvRecord();

    // 1. The window menu's about item.
    if (!aboutItemAdded_) {
        aboutItemAdded_ = true;
        if (kAboutMenuText[0] != '\0')
            view_.AddAboutMenuItem(kAboutMenuText);
    }

    // 2-3. The command line.
    const CommandLine line = ParseCommandLine(arguments_);
    if (line.rightsPresent)
        loginUser_.rightsLevel = line.rightsLevel;
    if (line.operatorNamePresent)
        platform::CopyFixedText(loginUser_.operatorName, line.operatorName.c_str());
    if (line.operatorTagPresent)
        platform::CopyFixedText(loginUser_.operatorTag, line.operatorTag.c_str());

    // 4. Placement.
    if (line.placed) {
        if (line.left == 0 && line.top == 0 && line.width == 0 && line.height == 0)
            view_.Place(true, {});
        else
            view_.Place(false, ClampPlacement({line.left, line.top, line.width, line.height}, view_.Desktop()));
        placedStart_ = true;
    }

    // 5-6. The station configuration; the end flag of an earlier run goes.
    loadFailureView = &view_;
    SysEnvLibrary::SetLoadFailureReporter(&ReportSysEnvLoadFailure);
    sysEnv.Load(1);
    sysEnv.GetSysEnv(&station);
    TerminateSysEnvFields(station);
    endFlagPath_[0] = '\0';
    // An empty calibDataDir would put the flag at the drive root on the
    // stations; here the file-system root is never the right place, so no
    // path is formed and the flag is neither deleted nor written.
    if (station.calibDataDir[0] != '\0' &&
        platform::JoinPath(endFlagPath_, sizeof endFlagPath_, station.calibDataDir, "CalibEnd.flg"))
        platform::RemoveFile(endFlagPath_);

    // 7.
    SetupFunctionButtons(placedStart_);

    // 8. Login and rights check on a plain start. A manager started again
    // after an unsafe fault is handed the operator who was logged in.
    if (!placedStart_) {
        bool loggedIn = true;
        if (handoff_.keepLogin)
            loginUser_ = handoff_.login;
        else
            loggedIn = Login();
        TerminateLoginTexts(loginUser_);
        if (abandoned_) {
            closedDuringInit_ = true;
            return false;
        }
        if (!loggedIn) {
            ReleaseLibraries();
            closedDuringInit_ = true;
            return false;
        }
        if (loginUser_.rightsLevel < 0) {
            ReleaseLibraries();
            view_.Message("抱歉,权限限制,无法操作!", "提示", ManagerView::Buttons::Ok,
                            ManagerView::Icon::Exclamation);
            closedDuringInit_ = true;
            return false;
        }
    }

    // 9. The operator line.
    {
        char text[200];
        std::snprintf(text, sizeof text, "%s[%s]%d", loginUser_.operatorName, loginUser_.operatorTag,
                      loginUser_.rightsLevel);
        view_.SetOperatorLine(text);
    }

    // 10. Device libraries.
    {
        DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
        devices.SetPaths(LibraryPathsFromStation(station));
        const bool anyLoaded = devices.LoadAll();
        // A device library that faulted inside the loader: no library may be
        // loaded or freed any more in this process.
        if (devices.LoadFaultedPath()[0] != '\0') {
            UnsafeFault fault;
            fault.libraryPath = devices.LoadFaultedPath();
            fault.entryPoint = "load";
            fault.signal = devices.LoadFault().signal;
            fault.address = devices.LoadFault().address;
            RecoverFromUnsafeFault(fault, {});
            closedDuringInit_ = true;
            return false;
        }
        if (!anyLoaded)
            view_.Message("通讯库加载失败失败!", "CalibManager", ManagerView::Buttons::Ok,
                            ManagerView::Icon::Exclamation);
    }

    // 11-12. Icon and background.
    view_.DressWindow();

    // 13. The manager version; -1000 (no GetVers) leaves the emptied buffer
    // and so an empty version.
    {
        char version[kVersionBufferSize] = {};
        const std::int32_t found = sysEnv.GetVers(station.managerFilePath, version);
        version[kVersionBufferSize - 1] = '\0';
        ManagerVersion::Set(found == 0 ? "Ver 1.0.0.1" : version);
    }

    // 14-15.
    BuildComponentPaths();
    view_.SetIdentity("NIMLA_CALIB", arguments_.empty() ? nullptr : ExecutableBaseName(arguments_[0]).c_str());

    // 16-17. Border and topmost.
    thinBorder_ = !line.SuppressesBorder();
    view_.SetBorder(thinBorder_);
    if (placedStart_)
        view_.SetTopmost();

    // 18. The function label's font.
    view_.UseTitleFont(true);

    // 19. The data component's version line.
    std::string dataLine;
    {
        char path[500];
        const bool formed = station.componentDir[0] != '\0' &&
                            platform::JoinPath(path, sizeof path, station.componentDir, "Marrowin.cal");
        if (formed && PathExists(path)) {
            char version[kVersionBufferSize] = {};
            sysEnv.GetVers(path, version);
            version[kVersionBufferSize - 1] = '\0';
            dataLine = std::string("校准数据保存库(Marrowin.dll)版本:") + version;
        } else {
            dataLine = "校准数据保存库(Marrowin.dll)版本:找不到文件";
        }
    }

    // 20-21. The about text scrolling in the host area.
    aboutText_ = std::string("《标定管理工具》\n\n版本 ") + ManagerVersion::Text() + " \n\n" + dataLine +
                 "\n\n\n\n本工具说明:\n本工具主要用于管理所有设备标定组件;\n\n";
    view_.ShowCredits(aboutText_.c_str());

    // 22. The title strip.
    view_.DressTitleStrip();
    {
        const char* title = sysEnv.GetLangueString("标定检测工具");
        const std::string copy = title != nullptr ? title : "";
        view_.SetTitleText(copy.c_str());
    }

    initialised_ = true;
    if (recoveryHooks_.onInitialised)
        recoveryHooks_.onInitialised();
    // Told once, over the window once it shows, in a box that holds nothing
    // up: the line goes on reaching the window while the operator reads it.
    if (!handoff_.notice.empty()) {
        view_.Notice(handoff_.notice.c_str(), "CalibManager", ManagerView::Icon::Exclamation);
        handoff_.notice.clear();
    }
    return true;
}

bool ManagerCore::Login()
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    ComponentLibrary login;
    if (!LoadOrRecover(login, station.loginComponentPath))
        return false;
    if (!login.IsLoaded()) {
        char text[700];
        std::snprintf(text, sizeof text, "密码框组件不存在:%s", station.loginComponentPath);
        view_.Message(text, "数据库校验工具", ManagerView::Buttons::Ok, ManagerView::Icon::Exclamation);
        return false;
    }
    std::int32_t loggedIn = 0;
    if (!CallOrRecover(login, [&] { loggedIn = login.ExtDoModal(reinterpret_cast<std::intptr_t>(&loginUser_)); }))
        return false;
    // A component that threw or faulted logged nobody in, whatever its record holds.
    const bool faulted = login.FaultCount() > 0;
    if (!CallOrRecover(login, [&] { login.ExtStop(); }))
        return false;
    if (login.FaultCount() > 0) {
        login.Abandon();
        return false;
    }
    login.Unload();
    return !faulted && loggedIn != 0;
}

void ManagerCore::ReleaseLibraries()
{
    SysEnvLibrary::Instance().Unload();
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    devices.CloseDevice(DeviceKind::Serial);
    devices.UnloadAll();
    view_.UseTitleFont(false);
}

}  // namespace nimla
