#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "components/ComponentLibrary.h"
#include "components/ComponentRect.h"
#include "contracts/LoginUserRecord.h"
#include "contracts/SerialSettings.h"
#include "manager/FunctionTables.h"
#include "manager/ManagerView.h"
#include "manager/RecoverySeam.h"

namespace nimla {

// Everything the manager's window decides, apart from any toolkit: the
// start-up sequence, login and the rights check, which buttons the station
// offers, launching a function with its devices, the bench actions,
// initialise, the tool screens and their timer, the exit sequence. It drives
// a ManagerView and is driven by the window's events.
//
// One outside call at a time: while initialisation, a launch, a bench action,
// a tool screen, the exit sequence or the initialise question runs (outside
// code runs its own event loop inside them, so the window's events keep
// coming), presses and close requests are ignored, and the last tool request
// received meanwhile waits, title strip change and all, until the running
// call has returned. Tool requests before initialisation has finished are
// not taken.
//
// A component that faults or throws while it had an event loop or a window of
// its own running, or while the loader was inside it, has left the process
// unsafe: the core makes the bench safe, writes the fault report, hands the
// fault to the application object and ends the modal run. It never calls
// into that library again, nor loads or frees any library after it.
class ManagerCore {
public:
    static constexpr int kAboutCommand = 16;

    // gbkArguments: the process arguments, position 0 the program.
    ManagerCore(ManagerView& view, std::vector<std::string> gbkArguments);
    ~ManagerCore();
    ManagerCore(const ManagerCore&) = delete;
    ManagerCore& operator=(const ManagerCore&) = delete;

    void SetRecovery(RecoveryHooks hooks, RecoveryHandoff handoff)
    {
        recoveryHooks_ = std::move(hooks);
        handoff_ = std::move(handoff);
    }

    // The window's events.
    bool InitWindow();  // false: the window ends before it runs
    void OnFunctionButton(int button);
    void RequestExit();  // the return button, a close request, Escape
    void OnStationMessage(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam);
    void OnToolTimer();

    // The operations, as the events call them.
    void SetupFunctionButtons(bool placedStart);
    bool BuildComponentPaths();
    void LaunchFunction(std::int32_t function);
    bool ShowComponent(std::int32_t function, const char* path, ComponentRect rect);
    void SetFunctionButtons(std::int32_t function, bool enable);
    void InitialiseSystem();
    bool RunToolFunction(std::int32_t function);
    void OnToolMessage(std::intptr_t titleSelector, std::intptr_t function);

    // What the core holds.
    const std::string& LogText() const { return logText_; }  // GBK, exactly as appended
    const LoginUserRecord& LoginUser() const { return loginUser_; }
    const std::array<bool, kAvailabilityFlagCount>& AvailabilityFlags() const { return available_; }
    const char* ComponentPath(int component) const { return componentPaths_[component].componentPath; }
    const char* EndFlagPath() const { return endFlagPath_; }
    std::int32_t PendingToolFunction() const { return pendingToolFunction_; }
    bool PlacedStart() const { return placedStart_; }
    bool HasThinBorder() const { return thinBorder_; }
    bool ClosedDuringInitialisation() const { return closedDuringInit_; }
    bool LaunchRunning() const { return launching_; }
    bool Ended() const { return ended_; }  // a confirmed exit has run
    bool OutsideCallRunning() const { return callRunning_; }
    bool EndedByUnsafeFault() const { return abandoned_; }
    const std::string& AboutText() const { return aboutText_; }  // GBK

private:
    // Held for the whole of one outside call; Entered() is false when another
    // one runs already, and the caller then does nothing.
    class OutsideCall {
    public:
        explicit OutsideCall(ManagerCore& core);
        ~OutsideCall();
        OutsideCall(const OutsideCall&) = delete;
        OutsideCall& operator=(const OutsideCall&) = delete;
        bool Entered() const { return entered_; }

    private:
        ManagerCore& core_;
        bool entered_;
    };
    // Holds tool requests back without being an outside call itself (a
    // press's handler around its launch, so the title strip it sets back
    // comes before the waiting request's).
    class ToolRequestsWait {
    public:
        explicit ToolRequestsWait(ManagerCore& core) : core_(core) { ++core_.waitDepth_; }
        ~ToolRequestsWait() { core_.EndWaiting(); }
        ToolRequestsWait(const ToolRequestsWait&) = delete;
        ToolRequestsWait& operator=(const ToolRequestsWait&) = delete;

    private:
        ManagerCore& core_;
    };
    void EndWaiting();
    void ApplyToolTitle(std::intptr_t titleSelector);

    // Runs one call into `library`, at `path` (its load included); false when
    // it failed in a way that left the process unsafe.
    bool CallInto(ComponentLibrary& library, const char* path, const std::function<void()>& call);
    // CallInto, and on an unsafe failure the recovery: false then, and the
    // caller returns at once. `beforeHandOver` runs after the bench is safe
    // and the report is written.
    bool CallOrRecover(ComponentLibrary& library, const std::function<void()>& call,
                       const std::function<void()>& beforeHandOver = {});
    // The library's load as such a call: the path is not the library's yet.
    bool LoadOrRecover(ComponentLibrary& library, const char* path,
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
    void DeviceFailure(const char* text);

    ManagerView& view_;
    ComponentLibrary toolComponent_;
    std::int32_t pendingToolFunction_ = -1;
    char endFlagPath_[260] = {};
    LoginUserRecord loginUser_;
    std::array<bool, kAvailabilityFlagCount> available_{};
    std::array<SerialSettings, kComponentCount> componentPaths_{};
    RecoveryHooks recoveryHooks_;
    RecoveryHandoff handoff_;
    std::vector<std::string> arguments_;
    std::string logText_;
    std::string aboutText_;
    bool aboutItemAdded_ = false;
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
