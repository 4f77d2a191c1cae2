#include "platform/FaultGuard.h"

#include <link.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

// The handlers stay installed from the first guarded call on: a system call
// costs about half a microsecond on the stations' kernels, and installing and
// restoring four handlers around every call was most of a guarded call. The
// one system call left on the normal path mends the signal mask (see
// UnblockGuardedSignals).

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
// Set while a fault outside every guard is handed to the handler that was
// there before ours: a handler that chains back to us must not loop.
thread_local bool passingOn = false;

// What was installed before ours, per guarded signal. Written only while our
// handler is not installed for that signal, so the handler never reads a
// half-written entry.
struct sigaction previous[kSignalCount];
pthread_mutex_t installLock = PTHREAD_MUTEX_INITIALIZER;
// Loads of libraries when our handlers were last checked; the impossible
// value until the first guarded call installs them.
std::atomic<unsigned long long> checkedAtLoads{~0ull};
// The count at which a guarded call last started and was checked after.
std::atomic<unsigned long long> firstCallCheckedAt{~0ull};

int IndexOf(int signal)
{
    for (int k = 0; k < kSignalCount; ++k)
        if (kGuardedSignals[k] == signal)
            return k;
    return 0;
}

const sigset_t& GuardedSet()
{
    static const sigset_t set = [] {
        sigset_t s;
        sigemptyset(&s);
        for (int signal : kGuardedSignals)
            sigaddset(&s, signal);
        return s;
    }();
    return set;
}

// Outside every guard the fault is none of ours: it goes where it would have
// gone had we never been installed.
void PassOn(int signal, siginfo_t* info, void* context)
{
    struct sigaction& before = previous[IndexOf(signal)];
    const bool sent = info == nullptr || info->si_code <= 0;  // by kill() or raise(), not by the processor
    const bool isDefault = before.sa_handler == SIG_DFL || passingOn;
    if (before.sa_handler == SIG_IGN && !isDefault && sent)
        return;
    if (isDefault || before.sa_handler == SIG_IGN) {
        // The processor ignores an ignored fault too: it ends the process.
        struct sigaction dfl{};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(signal, &dfl, nullptr);
        // Returning runs the faulting instruction again, which now ends the
        // process by this signal with its core taken at the fault itself. A
        // sent signal does not come again by itself.
        if (sent)
            raise(signal);
        return;
    }
    // The mask that handler would have run under, had the kernel called it.
    sigset_t mask = static_cast<ucontext_t*>(context)->uc_sigmask;
    sigorset(&mask, &mask, &before.sa_mask);
    if ((before.sa_flags & SA_NODEFER) == 0)
        sigaddset(&mask, signal);
    sigset_t ours;
    pthread_sigmask(SIG_SETMASK, &mask, &ours);
    const struct sigaction handler = before;
    if (handler.sa_flags & SA_RESETHAND) {
        before.sa_handler = SIG_DFL;
        before.sa_flags &= ~SA_SIGINFO;
    }
    passingOn = true;
    if (handler.sa_flags & SA_SIGINFO)
        handler.sa_sigaction(signal, info, context);
    else
        handler.sa_handler(signal);
    passingOn = false;
    pthread_sigmask(SIG_SETMASK, &ours, nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    GuardFrame* frame = innermost;
    if (frame == nullptr || passingOn) {
        PassOn(signal, info, context);
        return;
    }
    lastFault.signal = static_cast<std::uint32_t>(signal);
    lastFault.address = info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    // The kernel blocked the guarded signals for this handler; the guard
    // unblocks them after the jump.
    siglongjmp(frame->jump, 1);
}

bool IsOurs(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == OnFault;
}

// Installs our handler for every guarded signal whose handler is not ours,
// keeping the one found there to pass faults outside guards on to.
void InstallHandlers()
{
    struct sigaction ours{};
    ours.sa_sigaction = OnFault;
    ours.sa_mask = GuardedSet();
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int k = 0; k < kSignalCount; ++k) {
        struct sigaction found{};
        if (sigaction(kGuardedSignals[k], nullptr, &found) != 0 || IsOurs(found))
            continue;
        previous[k] = found;
        struct sigaction replaced{};
        sigaction(kGuardedSignals[k], &ours, &replaced);
        if (!IsOurs(replaced))
            previous[k] = replaced;  // another thread installed one in between
    }
}

// Only loads count: code that takes our handlers' place arrives with a
// library, and an unload adds none (counting unloads too had every load after
// an unload check the four handlers before it as well as after it).
int CountLoads(dl_phdr_info* info, std::size_t, void* data)
{
    *static_cast<unsigned long long*>(data) = info->dlpi_adds;
    return 1;  // the first entry carries the counts: stop there
}

unsigned long long LoadsSoFar()
{
    unsigned long long loads = 0;
    dl_iterate_phdr(CountLoads, &loads);
    return loads;
}

void InstallHandlersAt(unsigned long long loads)
{
    pthread_mutex_lock(&installLock);
    InstallHandlers();
    checkedAtLoads.store(loads, std::memory_order_release);
    pthread_mutex_unlock(&installLock);
}

// A library that puts its own handler in place of ours does so when it is
// loaded (its constructors) or in its first call (its run-time's start).
// Asking the kernel for the four handlers at every call would cost four
// system calls; the loader's count of loads costs none. So the handlers are
// checked again before a guarded call when the count changed since the last
// check, after the call when it loaded something itself (a component's load,
// a component loading a helper), and after the first guarded call made at a
// new count (that library's first call). Returns the count the call started
// at.
unsigned long long EnsureHandlers()
{
    const unsigned long long loads = LoadsSoFar();
    if (loads != checkedAtLoads.load(std::memory_order_acquire))
        InstallHandlersAt(loads);
    return loads;
}

void CheckHandlersAfter(unsigned long long loadsBefore)
{
    const unsigned long long loads = LoadsSoFar();
    if (loads == loadsBefore && loadsBefore == firstCallCheckedAt.load(std::memory_order_acquire))
        return;
    InstallHandlersAt(loads);
    firstCallCheckedAt.store(loadsBefore, std::memory_order_release);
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

// A blocked processor fault is not delivered: the kernel ends the process
// instead. A component that blocked one and returned, or the jump out of our
// handler (which runs with all four blocked), would leave every later guard
// powerless, so after each guarded call the four are unblocked. Whatever
// else the component did to the mask is its own affair, as it always was.
void UnblockGuardedSignals()
{
    pthread_sigmask(SIG_UNBLOCK, &GuardedSet(), nullptr);
}

}  // namespace

bool CallWithFaultGuard(void (*fn)(void*), void* context)
{
    if (fn == nullptr)
        return false;
    EnsureAlternateStack();
    const unsigned long long loadsBefore = EnsureHandlers();

    GuardFrame frame;
    frame.outer = innermost;
    // volatile: read after the jump back.
    volatile bool completed = false;
    // No mask saved here: saving it would be a second system call per call.
    if (sigsetjmp(frame.jump, 0) == 0) {
        innermost = &frame;
        try {
            fn(context);
        } catch (...) {
            // An exception passing through must not leave this frame as the
            // jump target.
            innermost = frame.outer;
            UnblockGuardedSignals();
            throw;
        }
        completed = true;
    }
    innermost = frame.outer;
    UnblockGuardedSignals();
    CheckHandlersAfter(loadsBefore);
    return completed;
}

FaultInfo LastFault()
{
    return lastFault;
}

}  // namespace nimla::platform
