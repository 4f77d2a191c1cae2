#pragma once
#include <cstdint>
#include <type_traits>

// Runs a call into an outside library so that a processor fault inside it
// (bad memory access, illegal instruction, integer division by zero, bus error)
// comes back as a failed call instead of ending the process. Guards nest: a
// fault unwinds to the innermost guard. C++ exceptions are not this layer's
// business; the caller catches those inside the guarded function.
//
// On Linux: sigsetjmp/siglongjmp from signal handlers installed at the first
// guarded call and kept (installed again at a later call if a library loaded
// since has put its own in their place), with an alternate signal stack so a
// stack overflow is caught as well. A fault outside every guard goes on to the
// handler that was there before ours, or to the default action: the process
// ends by that signal as it would have without us. After every guarded call,
// normal or not, the four guarded signals are unblocked in the thread's mask.
// On Windows: a hand-linked SEH frame around the call. There it also ends the
// call on any other structured exception the library raised and did not
// handle itself (a component's own compiler raises its C++ exceptions that
// way, out of reach of our catch); breakpoints and debugger events pass on.
//
// After a fault the objects on the stack between the guard and the fault are
// abandoned without destructors: code run under a guard should hold no owning
// locals of its own across the outside call.

namespace nimla::platform {

// Calls fn(context). Returns true when it returned normally, false on a fault.
bool CallWithFaultGuard(void (*fn)(void*), void* context);

// The last fault a guard of this thread caught, for the fault report.
// signal: the POSIX signal number, or on Windows the exception code.
// address: the faulting data address where the system gives one (an access
// violation, SIGSEGV, SIGBUS), else the instruction's address.
struct FaultInfo {
    std::uint32_t signal = 0;
    std::uintptr_t address = 0;
};
FaultInfo LastFault();

template <typename F>
bool RunGuarded(F&& f)
{
    auto thunk = [](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); };
    return CallWithFaultGuard(thunk, const_cast<void*>(static_cast<const void*>(&f)));
}

}  // namespace nimla::platform
