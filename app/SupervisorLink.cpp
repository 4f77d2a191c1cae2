/*
 * The manager's end of the pipes to its supervisor. TakeFromEnvironment comes first and picks up
 * the report pipe and any hand-over; after that the marks for serving, entering a library and
 * returning go out through Send. The run closes either with Ended or with HandOverForRestart,
 * which ends the process itself.
 */
#include "app/SupervisorLink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace nimla {

SupervisorLink::~SupervisorLink()
{
    platform::ClosePipeEnd(pipe_);
    handoff_.login.Clear();
}

bool SupervisorLink::TakeFromEnvironment()
{
    pipe_ = platform::TakeInheritedPipe(kSupervisorPipeVariable);
    // Without a report pipe there is no supervisor, and the other two variables are not looked at.
    if (pipe_ == platform::kNoHandle)
        return false;
    platform::Handle handoff = platform::TakeInheritedPipe(kHandoffPipeVariable);
    if (handoff != platform::kNoHandle) {
        std::string bytes = platform::ReadToEnd(handoff, kMaxReportSize);
        platform::ClosePipeEnd(handoff);
        DecodeHandoff(bytes, &handoff_);
        std::fill(bytes.begin(), bytes.end(), '\0');
    }
    const char* held = std::getenv(kMarkHeldVariable);
    // Only the exact text 1 counts as held; a missing variable or 0 does not.
    markHeld_ = held != nullptr && std::strcmp(held, "1") == 0;
    return true;
}

// The hooks capture this, so the link must outlive whatever holds them.
RecoveryHooks SupervisorLink::Hooks()
{
    RecoveryHooks hooks;
    hooks.onInitialised = [this] { Serving(); };
    hooks.onUnsafeFault = [this](const UnsafeFault& fault, const LoginUserRecord& login) {
        HandOverForRestart(fault, login);
    };
    hooks.onCallEnters = [this](const char* libraryPath) { CallEnters(libraryPath); };
    hooks.onCallReturns = [this] { CallReturns(); };
    return hooks;
}

void SupervisorLink::Send(const std::string& bytes)
{
    // Without a pipe a mark is dropped silently, so callers need not ask whether a supervisor
    // exists.
    if (pipe_ != platform::kNoHandle)
        platform::WriteAll(pipe_, bytes.data(), bytes.size());
}

void SupervisorLink::Serving()
{
    Send(EncodeServingMark());
}

void SupervisorLink::CallEnters(const char* libraryPath)
{
    Send(EncodeCallMark(libraryPath != nullptr ? libraryPath : ""));
}

void SupervisorLink::CallReturns()
{
    Send(EncodeReturnMark());
}

void SupervisorLink::HandOverForRestart(const UnsafeFault& fault, const LoginUserRecord& login)
{
    if (pipe_ == platform::kNoHandle)
        return;
    RecoveryHandoff handoff;
    handoff.keepLogin = true;
    handoff.login = login;
    handoff.notice = UnsafeFaultNotice(fault);
    std::string bytes = EncodeRestartRequest(handoff);
    // Wiped before the write, because EndProcessNow runs no destructors that could do it later.
    handoff.login.Clear();
    const bool written = platform::WriteAll(pipe_, bytes.data(), bytes.size());
    std::fill(bytes.begin(), bytes.end(), '\0');
    // When the write fails the call returns and the process lives on, so the caller must be ready
    // for that.
    if (!written)
        return;
    // The window's state is what the fault abandoned: no destructors, no
    // exit handlers, just the end.
    platform::EndProcessNow(kRestartStatus);
}

void SupervisorLink::Ended(int status)
{
    // The end mark has to go out before the pipe closes; without it the supervisor takes an exit
    // after serving as abnormal.
    Send(EncodeEndMark(status));
    platform::ClosePipeEnd(pipe_);
}

}  // namespace nimla
