#include "platform/FaultGuard.h"

#include <setjmp.h>
#include <signal.h>

#include <cstdlib>

namespace nimla::platform {

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kGuardedSignals / sizeof kGuardedSignals[0];

struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* outer;
};

thread_local GuardFrame* innermost = nullptr;
thread_local FaultInfo lastFault;

void OnFault(int signal, siginfo_t* info, void*)
{
    GuardFrame* frame = innermost;
    if (frame == nullptr) {
        // Not inside a guarded call (the handler outlived its guard, which
        // cannot happen by design): behave as if it had never been installed.
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(signal, &dfl, nullptr);
        raise(signal);
        return;
    }
    lastFault.signal = static_cast<std::uint32_t>(signal);
    lastFault.address = info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    siglongjmp(frame->jump, signal);
}

// A stack overflow in a plug-in would leave no stack for the handler: give the
// handler a stack of its own, once per thread.
void EnsureAlternateStack()
{
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return;  // someone (a sanitizer, the toolkit) already gave us one
    constexpr std::size_t size = 64 * 1024;
    static thread_local char* memory = static_cast<char*>(std::malloc(size));
    if (memory == nullptr)
        return;
    stack_t alt{};
    alt.ss_sp = memory;
    alt.ss_size = size;
    alt.ss_flags = 0;
    sigaltstack(&alt, nullptr);
}

}  // namespace

bool CallWithFaultGuard(void (*fn)(void*), void* context)
{
    if (fn == nullptr)
        return false;
    EnsureAlternateStack();

    struct sigaction previous[kSignalCount];
    struct sigaction ours{};
    ours.sa_sigaction = OnFault;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kGuardedSignals[i], &ours, &previous[i]);

    GuardFrame frame;
    frame.outer = innermost;
    auto leave = [&] {
        innermost = frame.outer;
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kGuardedSignals[i], &previous[i], nullptr);
    };
    // volatile: read after the jump back.
    volatile bool completed = false;
    if (sigsetjmp(frame.jump, 1) == 0) {
        innermost = &frame;
        try {
            fn(context);
        } catch (...) {
            // An exception passing through must not leave this frame as the
            // jump target, nor our handlers installed after the guard is gone.
            leave();
            throw;
        }
        completed = true;
    }
    leave();
    return completed;
}

FaultInfo LastFault()
{
    return lastFault;
}

}  // namespace nimla::platform
