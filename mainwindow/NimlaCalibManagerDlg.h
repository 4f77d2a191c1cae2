#pragma once
#include <QBasicTimer>
#include <QDialog>
#include <QFont>
#include <QIcon>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/ComponentLibrary.h"
#include "components/ComponentRect.h"
#include "devices/SerialSettings.h"
#include "manager/CommandLine.h"
#include "mainwindow/DialogTemplate.h"
#include "manager/FunctionTables.h"
#include "contracts/LoginUserRecord.h"
#include "manager/ManagerCore.h"
#include "manager/ManagerView.h"
#include "manager/RecoverySeam.h"
#include "ui/BDialog.h"
#include "ui/MoveControl.h"

class QLabel;
class QMenu;
class QPlainTextEdit;

namespace nimla {

namespace ui {
class IconButton;
class MyBitmapStatic;
class ScrollingCredits;
}  // namespace ui

// The manager's one window (template 102), the Linux front end over the
// manager core: the column of function buttons, the host area the components
// show themselves over, the title strip, the operator and status lines and
// the log box. What the window does is ManagerCore's; this class shows it
// (ManagerView) and hands the core its events.
//
// The application object constructs it with the process arguments (position 0
// the program, every argument already GBK), runs it modally (exec, which
// initialises it first and returns Cancel at once when the start-up login or
// rights check ends it) and delivers the station's window messages to
// OnStationMessage on the user-interface thread.
class CalibManagerDialog : public ui::BDialog, private ManagerView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kToolTimerId = 1;
    static constexpr int kAboutCommand = ManagerCore::kAboutCommand;

    explicit CalibManagerDialog(std::vector<std::string> gbkArguments, QWidget* parent = nullptr);
    ~CalibManagerDialog() override;

    // 0x46E is the tool message; every other message number is ignored.
    void OnStationMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
    {
        core_.OnStationMessage(message, wParam, lParam);
    }

    // InitWindow, then the modal run; Cancel at once when InitWindow gave up.
    int exec() override;

    // Set by the application object before exec.
    void SetRecovery(RecoveryHooks hooks, RecoveryHandoff handoff)
    {
        core_.SetRecovery(std::move(hooks), std::move(handoff));
    }

    // The window's operations, as the message handlers call them.
    bool InitWindow();
    void SetupFunctionButtons(bool placedStart) { core_.SetupFunctionButtons(placedStart); }
    bool BuildComponentPaths() { return core_.BuildComponentPaths(); }
    void LaunchFunction(std::int32_t function) { core_.LaunchFunction(function); }
    bool ShowComponent(std::int32_t function, const char* path, ComponentRect rect)
    {
        return core_.ShowComponent(function, path, rect);
    }
    void SetFunctionButtons(std::int32_t function, bool enable) { core_.SetFunctionButtons(function, enable); }
    void InitialiseSystem() { core_.InitialiseSystem(); }
    bool RunToolFunction(std::int32_t function) { return core_.RunToolFunction(function); }
    void RequestExit() { core_.RequestExit(); }
    void OnToolMessage(std::intptr_t titleSelector, std::intptr_t function)
    {
        core_.OnToolMessage(titleSelector, function);
    }
    void OnFunctionButton(int button) { core_.OnFunctionButton(button); }
    void ShowAboutBox();

    // What the window shows and holds, for the station's tools and the tests.
    const ManagerCore& Core() const { return core_; }
    QWidget* Control(int id) const;
    ui::IconButton* Button(int id) const;
    ui::MyBitmapStatic* TitleStrip() const { return titleStrip_; }
    ui::ScrollingCredits* HostArea() const { return hostArea_; }
    std::string OperatorLineText() const;  // GBK
    std::string StatusLineText() const;    // GBK
    std::string FunctionLabelText() const; // GBK
    const std::string& LogBoxText() const { return core_.LogText(); }  // GBK, exactly as appended
    const LoginUserRecord& LoginUser() const { return core_.LoginUser(); }
    const std::array<bool, kAvailabilityFlagCount>& AvailabilityFlags() const { return core_.AvailabilityFlags(); }
    const char* ComponentPath(int component) const { return core_.ComponentPath(component); }
    const char* EndFlagPath() const { return core_.EndFlagPath(); }
    std::int32_t PendingToolFunction() const { return core_.PendingToolFunction(); }
    bool ToolTimerActive() const { return toolTimer_.isActive(); }
    bool PlacedStart() const { return core_.PlacedStart(); }
    bool HasThinBorder() const { return core_.HasThinBorder(); }
    bool ClosedDuringInitialisation() const { return core_.ClosedDuringInitialisation(); }
    bool LaunchRunning() const { return core_.LaunchRunning(); }
    bool Ended() const { return core_.Ended(); }  // a confirmed exit has run
    bool OutsideCallRunning() const { return core_.OutsideCallRunning(); }
    bool EndedByUnsafeFault() const { return core_.EndedByUnsafeFault(); }
    const std::string& AboutText() const { return core_.AboutText(); }  // GBK
    QMenu* WindowMenu() const { return windowMenu_; }
    const ui::MoveControl& Layout() const { return layout_; }

    // Base units of a template's font (9-point "宋体" or its installed
    // substitute): average character width and height in pixels, the height
    // raised where the face's line would not fit a text control.
    static DialogBaseUnits TemplateBaseUnits(const DialogTemplate& tpl = MainWindowTemplate());

protected:
    void BindControls();
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void accept() override;
    void reject() override;

private:
    // ManagerView: what the core has the window show and do.
    void EnableButton(int id, bool enabled) override;
    void SetButtonIcons(int id, int hoverIcon, int normalIcon) override;
    void SetButtonLook(int id, const char* caption, const char* tooltip, int hoverIcon, int normalIcon) override;
    void SetOperatorLine(const char* text) override;
    void SetStatusLine(const char* text) override;
    void SetFunctionLabel(const char* text) override;
    void UseTitleFont(bool use) override;
    void AppendLog(const char* piece) override;
    void DressTitleStrip() override;
    void SetTitleText(const char* text) override;
    void ShowCredits(const char* aboutText) override;
    ComponentRect HostRectangle() const override;
    ComponentRect TitleRectangle() const override;
    void AddAboutMenuItem(const char* text) override;
    ScreenRect Desktop() const override;
    void Place(bool maximised, ScreenRect rect) override;
    void DressWindow() override;
    void SetIdentity(const char* title, const char* propertyName) override;
    void SetBorder(bool thin) override;
    void SetTopmost() override;
    std::intptr_t NativeHandle() const override;
    void EndModalRun() override;
    Answer Message(const char* text, const char* caption, Buttons buttons, Icon icon, bool ownerless) override;
    void Notice(const char* text, const char* caption, Icon icon) override;
    void StartToolTimer() override;
    void StopToolTimer() override;
    std::unique_ptr<CallWatch> WatchOutsideCall() override;

    void CreateTemplateControls();

    ManagerCore core_;
    std::unique_ptr<QFont> titleFont_;
    ui::MoveControl layout_;

    // Control objects, bound by BindControls.
    ui::IconButton* button1021_ = nullptr;
    ui::MyBitmapStatic* titleStrip_ = nullptr;     // 1020
    QLabel* operatorLine_ = nullptr;               // 1019
    ui::IconButton* button1018_ = nullptr;
    ui::IconButton* button1016_ = nullptr;
    QPlainTextEdit* logBox_ = nullptr;             // 1017
    ui::IconButton* button1015_ = nullptr;
    QLabel* statusLine_ = nullptr;                 // 1014
    ui::IconButton* button1013_ = nullptr;
    ui::IconButton* button1012_ = nullptr;
    ui::IconButton* button1011_ = nullptr;
    ui::IconButton* button1010_ = nullptr;
    ui::ScrollingCredits* hostArea_ = nullptr;     // 1009
    QLabel* functionLabel_ = nullptr;              // 1002
    ui::IconButton* button1008_ = nullptr;
    ui::IconButton* button1007_ = nullptr;
    ui::IconButton* button1006_ = nullptr;
    ui::IconButton* button1005_ = nullptr;
    ui::IconButton* button1004_ = nullptr;
    ui::IconButton* button1003_ = nullptr;
    ui::IconButton* button1001_ = nullptr;

    QIcon windowIcon_;

    // The toolkit's side of the template, and what the station's window keeps
    // in its window state.
    std::vector<std::pair<int, QWidget*>> templateControls_;
    QMenu* windowMenu_ = nullptr;
    QBasicTimer toolTimer_;
};

}  // namespace nimla
