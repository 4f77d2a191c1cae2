// One outside call at a time, and what the window does when outside code
// faults where the process cannot recover in place.
#include <memory>

#include "devices/DeviceLibrarySet.h"
#include "manager/FaultReport.h"
#include "manager/ManagerCore.h"
#include "contracts/SysEnvRecord.h"

namespace nimla {

ManagerCore::OutsideCall::OutsideCall(ManagerCore& core)
    : core_(core), entered_(!core.callRunning_ && !core.abandoned_)
{
    if (!entered_)
        return;
    core_.callRunning_ = true;
    ++core_.waitDepth_;
}

ManagerCore::OutsideCall::~OutsideCall()
{
    if (!entered_)
        return;
    core_.callRunning_ = false;
    core_.EndWaiting();
}

void ManagerCore::EndWaiting()
{
    if (--waitDepth_ > 0)
        return;
    const bool title = titleWaiting_;
    const bool run = toolRunWaiting_;
    titleWaiting_ = false;
    toolRunWaiting_ = false;
    if (abandoned_ || ended_)
        return;
    if (title)
        ApplyToolTitle(waitingTitleSelector_);
    if (run)
        view_.StartToolTimer();
}

void ManagerCore::ApplyToolTitle(std::intptr_t titleSelector)
{
    for (const ToolTitle& title : kToolTitles) {
        if (title.selector == titleSelector) {
            view_.SetTitleText(title.title);
            return;
        }
    }
}

bool ManagerCore::CallInto(ComponentLibrary& library, const char* path, const std::function<void()>& call)
{
    const int faultsBefore = library.FaultCount();
    bool ownLoop = false;
    if (recoveryHooks_.onCallEnters)
        recoveryHooks_.onCallEnters(path != nullptr ? path : "");
    {
        const std::unique_ptr<ManagerView::CallWatch> watch = view_.WatchOutsideCall();
        call();
        ownLoop = watch != nullptr && watch->SawItsOwnEventLoop();
    }
    // A guarded fault or throw comes back here too: the process left the library.
    if (recoveryHooks_.onCallReturns)
        recoveryHooks_.onCallReturns();
    if (library.FaultCount() == faultsBefore)
        return true;
    // A fault right at the entry, with nothing of the component's own running,
    // is recovered in place: only its own frames were abandoned.
    return !library.LastFailure().duringLoad && !ownLoop;
}

bool ManagerCore::CallOrRecover(ComponentLibrary& library, const std::function<void()>& call,
                                       const std::function<void()>& beforeHandOver)
{
    if (CallInto(library, library.GetFileName(), call))
        return true;
    RecoverFromUnsafeFault(library, beforeHandOver);
    return false;
}

bool ManagerCore::LoadOrRecover(ComponentLibrary& library, const char* path,
                                const std::function<void()>& beforeHandOver)
{
    if (CallInto(library, path, [&] { library.Load(path); }))
        return true;
    RecoverFromUnsafeFault(library, beforeHandOver);
    return false;
}

void ManagerCore::RecoverFromUnsafeFault(ComponentLibrary& library,
                                                const std::function<void()>& beforeHandOver)
{
    const ComponentFailure& failure = library.LastFailure();
    UnsafeFault fault;
    fault.libraryPath = library.GetFileName();
    fault.entryPoint = failure.entry;
    fault.signal = failure.processorFault ? failure.fault.signal : 0;
    fault.address = failure.processorFault ? failure.fault.address : 0;
    // Its code may be anywhere between the abandoned frames: neither its
    // release entries nor the loader's clean-up may run on it.
    library.Abandon();
    RecoverFromUnsafeFault(fault, beforeHandOver);
}

void ManagerCore::RecoverFromUnsafeFault(const UnsafeFault& fault, const std::function<void()>& beforeHandOver)
{
    abandoned_ = true;
    view_.StopToolTimer();

    // The rollers first: before any window, before anything that could hang.
    MakeBenchSafe();
    AppendFaultReport(ProgramSysEnvRecord().calibDataDir, fault);
    if (beforeHandOver)
        beforeHandOver();
    if (recoveryHooks_.onUnsafeFault)
        recoveryHooks_.onUnsafeFault(fault, loginUser_);
    view_.EndModalRun();
}

void ManagerCore::MakeBenchSafe()
{
    // As the release after a launch, whatever was running: the inverter and
    // the dynamometer's port, and an analyser bench a launch had started.
    // Each call is guarded; a device library that faults costs only its call.
    DeviceLibrarySet& devices = DeviceLibrarySet::Instance();
    devices.CloseDevice(DeviceKind::Inverter);
    devices.CloseDevice(DeviceKind::Serial);
    if (openedGroup_ == DeviceGroup::Bench)
        devices.CloseDevice(DeviceKind::Bench);
    if (openedGroup_ == DeviceGroup::SmokeBench)
        devices.CloseDevice(DeviceKind::SmokeBench);
    openedGroup_ = DeviceGroup::None;
}

}  // namespace nimla
