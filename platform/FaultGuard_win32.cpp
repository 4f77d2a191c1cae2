#include "platform/FaultGuard.h"

#include <windows.h>

#include <setjmp.h>

#include <cstddef>

// A structured-exception frame linked by hand into the thread's chain
// (fs:[0]) around the call: the compiler offers no __try here, and catch(...)
// never sees a processor fault or another compiler's exception. The dispatcher asks the innermost frames
// first, so a fault the library handles itself stays the library's, and
// nested guards each catch what happens inside them. Our handler jumps back
// to the guard; msvcrt's longjmp unwinds the frames between (their handlers
// see the unwind) and leaves fs:[0] as it was when the guard began.

namespace nimla::platform {

namespace {

struct GuardFrame {
    // The first two words are the registration record the system walks.
    GuardFrame* next;
    void* handler;
    jmp_buf jump;
};
static_assert(offsetof(GuardFrame, handler) == sizeof(void*));

NT_TIB* ThreadBlock()
{
    return reinterpret_cast<NT_TIB*>(NtCurrentTeb());
}

// What ends the guarded call. A component built with the platform's own
// compiler throws its C++ exceptions as structured exceptions (code
// 0xE06D7363), which no catch of ours can see; like any other exception the
// component raised and did not handle itself, it would end the process, so
// it ends only the call. Debugger events pass on.
bool EndsTheCall(DWORD code)
{
    switch (code) {
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_SINGLE_STEP:
    case 0x406D1388u:  // a thread's name, for the debugger
        return false;
    default:
        // 0x4001xxxx: debugger notifications (debug output, thread names).
        return (code & 0xFFFF0000u) != 0x40010000u;
    }
}

// After a stack overflow the guard page is spent; without a new one the next
// overflow would end the process without any handler running.
void RestoreStackGuard()
{
    using Reset = int(__cdecl*)();
    if (HMODULE crt = GetModuleHandleA("msvcrt.dll"))
        if (auto reset = reinterpret_cast<Reset>(reinterpret_cast<void*>(GetProcAddress(crt, "_resetstkoflw"))))
            reset();
}

thread_local FaultInfo lastFault;

extern "C" EXCEPTION_DISPOSITION __cdecl OnGuardedException(EXCEPTION_RECORD* record, void* establisher,
                                                            CONTEXT*, void*)
{
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0)
        return ExceptionContinueSearch;
    if (!EndsTheCall(record->ExceptionCode))
        return ExceptionContinueSearch;
    lastFault.signal = record->ExceptionCode;
    lastFault.address = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress);
    if ((record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        record->NumberParameters >= 2)
        lastFault.address = static_cast<std::uintptr_t>(record->ExceptionInformation[1]);
    auto* frame = static_cast<GuardFrame*>(establisher);
    longjmp(frame->jump, static_cast<int>(record->ExceptionCode == EXCEPTION_STACK_OVERFLOW ? 2 : 1));
}

}  // namespace

bool CallWithFaultGuard(void (*fn)(void*), void* context)
{
    if (fn == nullptr)
        return false;
    GuardFrame frame;
    // volatile: read after the jump back.
    volatile bool completed = false;
    NT_TIB* tib = ThreadBlock();
    GuardFrame* const outer = reinterpret_cast<GuardFrame*>(tib->ExceptionList);
    const int jumped = setjmp(frame.jump);
    if (jumped == 0) {
        frame.next = outer;
        frame.handler = reinterpret_cast<void*>(&OnGuardedException);
        tib->ExceptionList = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(&frame);
        try {
            fn(context);
        } catch (...) {
            // An exception passing through must not leave this frame in the
            // chain after the guard's stack is gone.
            tib->ExceptionList = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(outer);
            throw;
        }
        completed = true;
    } else if (jumped == 2) {
        RestoreStackGuard();
    }
    tib->ExceptionList = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(outer);
    return completed;
}

FaultInfo LastFault()
{
    return lastFault;
}

}  // namespace nimla::platform
