// Start-up of the main window: command line, station configuration, function
// buttons, login and rights check, device libraries, versions and the
// window's dress.
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "devices/DeviceLibrarySet.h"
#include "contracts/LibraryPathsRecord.h"
#include "manager/FunctionAvailability.h"
#include "manager/ManagerVersion.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "contracts/SysEnvRecord.h"
#include "platform/FixedText.h"
#include "platform/Files.h"
#include "resources/ResourceImages.h"
#include "sysenv/SysEnvLibrary.h"
#include "ui/Colour.h"
#include "ui/IconButton.h"
#include "ui/LiveText.h"
#include "ui/MessageBoxes.h"
#include "ui/MyBitmapStatic.h"
#include "ui/ScrollingCredits.h"
#include "ui/Text.h"

namespace nimla {

namespace {

// String resource 101: the about item of the window menu.
constexpr const char* kAboutMenuText = "关于 NimlaCalibManager(&A)...";
// What the version texts may hold; the library writes without being told a size.
constexpr std::size_t kVersionBufferSize = 1024;

void ReportSysEnvLoadFailure(const char* gbkText)
{
    ui::ShowMessage(nullptr, gbkText, nullptr, ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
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

// A library path goes into its 250-byte field whole or not at all: a cut path
// names another file.
void SetLibraryPath(LibraryPathsRecord& record, std::size_t index, const char* path)
{
    if (std::strlen(path) < kLibraryPathWidth)
        platform::CopyFixedText(record.paths[index], kLibraryPathWidth, path);
}

}  // namespace

bool CalibManagerDialog::InitWindow()
{
    OutsideCall call(*this);
    if (!call.Entered())
        return false;
    SysEnvLibrary& sysEnv = SysEnvLibrary::Instance();
    SysEnvRecord& station = ProgramSysEnvRecord();

    // 1. The window menu's about item.
    if (windowMenu_ == nullptr) {
        windowMenu_ = new QMenu(this);
        if (kAboutMenuText[0] != '\0') {
            windowMenu_->addSeparator();
            QAction* about = windowMenu_->addAction(ui::fromGbk(kAboutMenuText));
            about->setData(kAboutCommand);
            connect(about, &QAction::triggered, this, &CalibManagerDialog::ShowAboutBox);
        }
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
        layout_.Initialise(this);
        if (line.left == 0 && line.top == 0 && line.width == 0 && line.height == 0) {
            ShowMaximisedOnScreen();
        } else {
            const QScreen* screen = QGuiApplication::primaryScreen();
            const QRect desk = screen != nullptr ? screen->virtualGeometry() : QRect();
            const ScreenRect placed = ClampPlacement({line.left, line.top, line.width, line.height},
                                                     {desk.x(), desk.y(), desk.width(), desk.height()});
            setGeometry(placed.left, placed.top, placed.width, placed.height);
            update();
        }
        layout_.Rescale();
        placedStart_ = true;
    }

    // 5-6. The station configuration; the end flag of an earlier run goes.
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
            setResult(QDialog::Rejected);
            return false;
        }
        if (!loggedIn) {
            ReleaseLibraries();
            closedDuringInit_ = true;
            setResult(QDialog::Rejected);
            return false;
        }
        if (loginUser_.rightsLevel < 0) {
            ReleaseLibraries();
            ui::ShowMessage(this, "抱歉,权限限制,无法操作!", "提示", ui::MessageButtons::Ok,
                            ui::MessageIcon::Exclamation);
            closedDuringInit_ = true;
            setResult(QDialog::Rejected);
            return false;
        }
    }

    // 9. The operator line.
    {
        char text[200];
        std::snprintf(text, sizeof text, "%s[%s]%d", loginUser_.operatorName, loginUser_.operatorTag,
                      loginUser_.rightsLevel);
        ui::SetLiveText(operatorLine_, ui::fromGbk(text));
    }

    // 10. Device libraries.
    {
        LibraryPathsRecord paths;
        paths.unused = 0;
        SetLibraryPath(paths, kSerialLibraryPathIndex, station.serialLibPath);
        SetLibraryPath(paths, kBenchLibraryPathIndex, station.benchLibPath);
        SetLibraryPath(paths, kSmokeBenchLibraryPathIndex, station.smokeBenchLibPath);
        SetLibraryPath(paths, kInverterLibraryPathIndex, station.inverterLibPath);
        DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
        devices.SetPaths(paths);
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
            setResult(QDialog::Rejected);
            return false;
        }
        if (!anyLoaded)
            ui::ShowMessage(this, "通讯库加载失败失败!", "CalibManager", ui::MessageButtons::Ok,
                            ui::MessageIcon::Exclamation);
    }

    // 11-12. Icon and background.
    setWindowIcon(windowIcon_);
    SetBackgroundMode(0);
    SetBackgroundBitmap(ui::kBackgroundBitmap);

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
    setWindowTitle(QStringLiteral("NIMLA_CALIB"));
    if (!arguments_.empty())
        setProperty(ExecutableBaseName(arguments_[0]).c_str(), 1);

    // 16-17. Border and topmost.
    thinBorder_ = !line.SuppressesBorder();
    SetThinBorder(thinBorder_);
    if (placedStart_) {
        const bool visible = isVisible();
        const Qt::WindowStates state = windowState();
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible) {
            setWindowState(state);
            show();
        }
    }

    // 18. The function label's font.
    titleFont_ = std::make_unique<QFont>(ui::fromGbk("幼圆"));
    titleFont_->setPixelSize(26);
    titleFont_->setWeight(QFont::Medium);
    functionLabel_->setFont(*titleFont_);
    functionLabel_->update();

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
    hostArea_->SetCredits(aboutText_.c_str(), '\n');
    hostArea_->SetSpeed(ui::ScrollingCredits::Middle);
    hostArea_->SetBackgroundColour(ui::Rgb(200, 200, 200));
    hostArea_->SetTransparent(true);
    hostArea_->SetGradient(ui::ScrollingCredits::kGradientEdges);
    hostArea_->StartScrolling();

    // 22. The title strip.
    titleStrip_->SetBackgroundBitmap(ui::kBackgroundBitmap, 1);
    titleStrip_->SetRelief(0);
    {
        const char* title = sysEnv.GetLangueString("标定检测工具");
        const std::string copy = title != nullptr ? title : "";
        titleStrip_->SetText(copy.c_str());
    }
    titleStrip_->SetTextColour(ui::Rgb(0, 0, 255));

    initialised_ = true;
    if (recoveryHooks_.onInitialised)
        recoveryHooks_.onInitialised();
    // Told once, over the window once it shows, in a box that holds nothing
    // up: the line goes on reaching the window while the operator reads it.
    if (!handoff_.notice.empty()) {
        QTimer::singleShot(0, this, [this, notice = std::move(handoff_.notice)] {
            ui::ShowNotice(this, notice.c_str(), "CalibManager", ui::MessageIcon::Exclamation);
        });
        handoff_.notice.clear();
    }
    return true;
}

bool CalibManagerDialog::Login()
{
    const SysEnvRecord& station = ProgramSysEnvRecord();
    ComponentLibrary login;
    if (!CallOrRecover(login, [&] { login.Load(station.loginComponentPath); }))
        return false;
    if (!login.IsLoaded()) {
        char text[700];
        std::snprintf(text, sizeof text, "密码框组件不存在:%s", station.loginComponentPath);
        ui::ShowMessage(this, text, "数据库校验工具", ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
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

void CalibManagerDialog::ReleaseLibraries()
{
    SysEnvLibrary::Instance().Unload();
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    devices.CloseDevice(DeviceKind::Serial);
    devices.UnloadAll();
    titleFont_.reset();
    functionLabel_->setFont(font());
}

}  // namespace nimla
