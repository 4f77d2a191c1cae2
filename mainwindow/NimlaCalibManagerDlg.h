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

// The manager's one window (template 102): the column of function buttons,
// the host area the components show themselves over, the title strip, the
// operator and status lines and the log box.
//
// The application object constructs it with the process arguments (position 0
// the program, every argument already GBK), runs it modally (exec, which
// initialises it first and returns Cancel at once when the start-up login or
// rights check ends it) and delivers the station's window messages to
// OnStationMessage on the user-interface thread.
//
// One outside call at a time: while initialisation, a launch, a bench action,
// a tool screen, the exit sequence or the initialise question runs (outside
// code runs its own event loop inside them, so our events keep coming),
// presses and close requests are ignored, and the last tool request received
// meanwhile waits, title strip change and all, until the running call has
// returned. Tool requests before initialisation has finished are not taken.
//
// A component that faults or throws while it had an event loop or a window of
// its own running, or while the loader was inside it, has left the process
// unsafe: the window makes the bench safe, writes the fault report, hands the
// fault to the application object and ends its modal run. It never calls into
// that library again, nor loads or frees any library after it.
class CalibManagerDialog : public ui::BDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kToolTimerId = 1;
    static constexpr int kAboutCommand = 16;

    explicit CalibManagerDialog(std::vector<std::string> gbkArguments, QWidget* parent = nullptr);
    ~CalibManagerDialog() override;

    // 0x46E is the tool message; every other message number is ignored.
    void OnStationMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);

    // InitWindow, then the modal run; Cancel at once when InitWindow gave up.
    int exec() override;

    // Set by the application object before exec.
    void SetRecovery(RecoveryHooks hooks, RecoveryHandoff handoff)
    {
        recoveryHooks_ = std::move(hooks);
        handoff_ = std::move(handoff);
    }

    // The window's operations, as the message handlers call them.
    bool InitWindow();
    void SetupFunctionButtons(bool placedStart);
    bool BuildComponentPaths();
    void LaunchFunction(std::int32_t function);
    bool ShowComponent(std::int32_t function, const char* path, ComponentRect rect);
    void SetFunctionButtons(std::int32_t function, bool enable);
    void InitialiseSystem();
    bool RunToolFunction(std::int32_t function);
    void RequestExit();
    void OnToolMessage(std::intptr_t titleSelector, std::intptr_t function);
    void OnFunctionButton(int button);
    void ShowAboutBox();

    // What the window shows and holds, for the station's tools and the tests.
    QWidget* Control(int id) const;
    ui::IconButton* Button(int id) const;
    ui::MyBitmapStatic* TitleStrip() const { return titleStrip_; }
    ui::ScrollingCredits* HostArea() const { return hostArea_; }
    std::string OperatorLineText() const;  // GBK
    std::string StatusLineText() const;    // GBK
    std::string FunctionLabelText() const; // GBK
    const std::string& LogBoxText() const { return logText_; }  // GBK, exactly as appended
    const LoginUserRecord& LoginUser() const { return loginUser_; }
    const std::array<bool, kAvailabilityFlagCount>& AvailabilityFlags() const { return available_; }
    const char* ComponentPath(int component) const { return componentPaths_[component].componentPath; }
    const char* EndFlagPath() const { return endFlagPath_; }
    std::int32_t PendingToolFunction() const { return pendingToolFunction_; }
    bool ToolTimerActive() const { return toolTimer_.isActive(); }
    bool PlacedStart() const { return placedStart_; }
    bool HasThinBorder() const { return thinBorder_; }
    bool ClosedDuringInitialisation() const { return closedDuringInit_; }
    bool LaunchRunning() const { return launching_; }
    bool Ended() const { return ended_; }  // a confirmed exit has run
    bool OutsideCallRunning() const { return callRunning_; }
    bool EndedByUnsafeFault() const { return abandoned_; }
    const std::string& AboutText() const { return aboutText_; }  // GBK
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
    // Held for the whole of one outside call; Entered() is false when another
    // one runs already, and the caller then does nothing.
    class OutsideCall {
    public:
        explicit OutsideCall(CalibManagerDialog& window);
        ~OutsideCall();
        OutsideCall(const OutsideCall&) = delete;
        OutsideCall& operator=(const OutsideCall&) = delete;
        bool Entered() const { return entered_; }

    private:
        CalibManagerDialog& window_;
        bool entered_;
    };
    // Holds tool requests back without being an outside call itself (a
    // press's handler around its launch, so the title strip it sets back
    // comes before the waiting request's).
    class ToolRequestsWait {
    public:
        explicit ToolRequestsWait(CalibManagerDialog& window) : window_(window) { ++window_.waitDepth_; }
        ~ToolRequestsWait() { window_.EndWaiting(); }
        ToolRequestsWait(const ToolRequestsWait&) = delete;
        ToolRequestsWait& operator=(const ToolRequestsWait&) = delete;

    private:
        CalibManagerDialog& window_;
    };
    void EndWaiting();
    void ApplyToolTitle(std::intptr_t titleSelector);

    // Runs one call into `library` (its load included); false when it failed
    // in a way that left the process unsafe.
    bool CallInto(ComponentLibrary& library, const std::function<void()>& call);
    // CallInto, and on an unsafe failure the recovery: false then, and the
    // caller returns at once. `beforeHandOver` runs after the bench is safe
    // and the report is written.
    bool CallOrRecover(ComponentLibrary& library, const std::function<void()>& call,
                       const std::function<void()>& beforeHandOver = {});
    void RecoverFromUnsafeFault(ComponentLibrary& library, const std::function<void()>& beforeHandOver);
    void RecoverFromUnsafeFault(const UnsafeFault& fault, const std::function<void()>& beforeHandOver);
    void MakeBenchSafe();
    // False when the data component faulted unsafely (recovered, end flag written).
    bool SaveCalibrationParameters(const std::function<void()>& writeEndFlag);

    bool Login();
    void ReleaseLibraries();
    bool PrepareDevices(const LaunchEntry& entry, SerialSettings& settings, std::string& portLog);
    void ReleaseDevices(const LaunchEntry& entry);
    void RunBenchAction(const BenchAction& action);
    void SetStatusLine(const char* gbkText);
    void SetFunctionLabel(const char* gbkText);
    void SetButtonIcons(int button, int hoverIcon, int normalIcon);
    void CreateTemplateControls();
    ComponentRect HostRectangle() const;
    ComponentRect TitleRectangle() const;

    // Members in the window's declaration order.
    ComponentLibrary toolComponent_;
    std::int32_t pendingToolFunction_ = -1;
    char endFlagPath_[260] = {};
    LoginUserRecord loginUser_;
    std::array<bool, kAvailabilityFlagCount> available_{};
    std::array<const char*, kComponentCount> componentFileNames_{};
    std::unique_ptr<QFont> titleFont_;
    ui::MoveControl layout_;
    std::array<SerialSettings, kComponentCount> componentPaths_{};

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
    RecoveryHooks recoveryHooks_;
    RecoveryHandoff handoff_;

    // The toolkit's side of the template, and what the station's window keeps
    // in its window state.
    std::vector<std::pair<int, QWidget*>> templateControls_;
    std::vector<std::string> arguments_;
    QMenu* windowMenu_ = nullptr;
    QBasicTimer toolTimer_;
    std::string logText_;
    std::string aboutText_;
    bool placedStart_ = false;
    bool thinBorder_ = false;
    bool closedDuringInit_ = false;
    bool launching_ = false;
    bool callRunning_ = false;
    int waitDepth_ = 0;
    bool titleWaiting_ = false;
    std::intptr_t waitingTitleSelector_ = 0;
    bool toolRunWaiting_ = false;
    bool abandoned_ = false;
    DeviceGroup openedGroup_ = DeviceGroup::None;
    bool initialised_ = false;
    bool ended_ = false;
};

}  // namespace nimla
