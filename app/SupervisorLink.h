#pragma once
#include <string>

#include "app/ManagerHandoff.h"
#include "manager/RecoverySeam.h"
#include "platform/Process.h"

namespace nimla {

// The window process's end of its supervisor's pipes, toolkit-free: the
// hand-over read at the start, then the marks the supervisor reads while
// the window runs (serving, each call into a component and its return, the
// end of the modal run) and the restart request after an unsafe fault.
class SupervisorLink {
public:
    SupervisorLink() = default;
    ~SupervisorLink();
    SupervisorLink(const SupervisorLink&) = delete;
    SupervisorLink& operator=(const SupervisorLink&) = delete;

    // Takes the pipes a supervisor handed down and reads the hand-over;
    // false when this process runs unsupervised.
    bool TakeFromEnvironment();
    // The supervisor holds the single-instance mark for this process.
    bool MarkHeldBySupervisor() const { return markHeld_; }
    const RecoveryHandoff& Handoff() const { return handoff_; }

    // The window's hooks, each writing its mark to this link.
    RecoveryHooks Hooks();

    void Serving();
    void CallEnters(const char* libraryPath);
    void CallReturns();
    // Hands the operator's record and a notice naming the library to the
    // supervisor and ends the process with kRestartStatus; returns only when
    // that could not be written.
    void HandOverForRestart(const UnsafeFault& fault, const LoginUserRecord& login);
    // The modal run returned with `status`: a normal end.
    void Ended(int status);

private:
    void Send(const std::string& bytes);

    platform::Handle pipe_ = platform::kNoHandle;
    bool markHeld_ = false;
    RecoveryHandoff handoff_;
};

}  // namespace nimla
