// The fault guard on Windows with real faults in this process: each kind of
// processor fault comes back as false, guards nest, and the thread's chain of
// exception frames is exactly as before the guard, whatever happened in it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <stdexcept>

#include "platform/FaultGuard.h"

namespace nimla::platform {
namespace {

int* volatile nullTarget = nullptr;
volatile int zeroDivisor = 0;
volatile int sink = 0;

void NullWrite() { *nullTarget = 1; }
void IllegalInstruction() { __builtin_trap(); }
void DivideByZero() { sink = 7 / zeroDivisor; }
// Reserved address space without memory behind it.
void UncommittedRead()
{
    static volatile int* page =
        static_cast<volatile int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(page, nullptr);
    sink = page[0];
}
int Recurse(int depth)
{
    if (depth > (1 << 30))
        return 0;
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0];
}

struct Fault {
    const char* name;
    void (*run)();
    DWORD code;
};
const Fault kFaults[] = {
    {"null write", NullWrite, EXCEPTION_ACCESS_VIOLATION},
    {"illegal instruction", IllegalInstruction, EXCEPTION_ILLEGAL_INSTRUCTION},
    {"division by zero", DivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO},
    {"uncommitted memory", UncommittedRead, EXCEPTION_ACCESS_VIOLATION},
};

void* ChainHead()
{
    return reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList;
}

TEST(FaultGuardSeh, EachFaultComesBackAsFalseAndTheChainIsAsBefore)
{
    void* const before = ChainHead();
    for (const Fault& f : kFaults) {
        bool reached = false;
        EXPECT_FALSE(RunGuarded([&] {
            reached = true;
            f.run();
        })) << f.name;
        EXPECT_TRUE(reached);
        EXPECT_EQ(ChainHead(), before) << f.name;
    }
    int calls = 0;
    EXPECT_TRUE(RunGuarded([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ChainHead(), before);
    EXPECT_FALSE(CallWithFaultGuard(nullptr, nullptr));
}

// The fault report names the exception code and, for a bad access, the data
// address the system gives, not the instruction's.
TEST(FaultGuardSeh, LastFaultNamesTheCodeAndTheDataAddress)
{
    for (const Fault& f : kFaults) {
        EXPECT_FALSE(RunGuarded([&] { f.run(); })) << f.name;
        EXPECT_EQ(LastFault().signal, f.code) << f.name;
    }
    EXPECT_FALSE(RunGuarded([] { *reinterpret_cast<volatile int*>(std::uintptr_t{0x40}) = 1; }));
    EXPECT_EQ(LastFault().address, 0x40u);
}

TEST(FaultGuardSeh, FaultsOneAfterAnotherAllCome)
{
    void* const before = ChainHead();
    for (int round = 0; round < 200; ++round)
        ASSERT_FALSE(RunGuarded([&] { kFaults[round % 4].run(); })) << round;
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(ChainHead(), before);
}

TEST(FaultGuardSeh, StackOverflowIsCaughtTwice)
{
    // The second overflow proves the spent guard page was given back.
    EXPECT_FALSE(RunGuarded([] { sink = Recurse(0); }));
    EXPECT_FALSE(RunGuarded([] { sink = Recurse(0); }));
    EXPECT_TRUE(RunGuarded([] {}));
}

TEST(FaultGuardSeh, NestedGuardsUnwindToTheInnermost)
{
    void* const before = ChainHead();
    bool innerFaulted = false, outerWentOn = false;
    EXPECT_TRUE(RunGuarded([&] {
        innerFaulted = !RunGuarded([] { RunGuarded([] {}); NullWrite(); });
        outerWentOn = true;
    }));
    EXPECT_TRUE(innerFaulted);
    EXPECT_TRUE(outerWentOn);

    bool innerOk = false;
    EXPECT_FALSE(RunGuarded([&] {
        innerOk = RunGuarded([] {});
        DivideByZero();
    }));
    EXPECT_TRUE(innerOk);
    EXPECT_EQ(ChainHead(), before);
}

// A library that handles its own faults keeps them: its own frame, nearer the
// fault than the guard's, resumes after the faulting instruction.
struct OwnFrame {
    void* next;
    void* handler;
};
int ownHandled = 0;
extern "C" EXCEPTION_DISPOSITION __cdecl SkipFaultingLoad(EXCEPTION_RECORD* record, void*, CONTEXT* context, void*)
{
    if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0 ||
        record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return ExceptionContinueSearch;
    ++ownHandled;
    context->Eax = 99;
    context->Eip += 2;  // the two-byte "mov (%ecx),%eax" below
    return ExceptionContinueExecution;
}
int __attribute__((noinline)) LoadHandlingOwnFault()
{
    OwnFrame frame;
    NT_TIB* tib = reinterpret_cast<NT_TIB*>(NtCurrentTeb());
    frame.next = tib->ExceptionList;
    frame.handler = reinterpret_cast<void*>(&SkipFaultingLoad);
    tib->ExceptionList = reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(&frame);
    int value = 0;
    asm volatile("xorl %%ecx, %%ecx\n\t"
                 ".byte 0x8b, 0x01\n\t"  // mov (%ecx),%eax
                 : "=a"(value)
                 :
                 : "ecx", "memory");
    tib->ExceptionList = static_cast<EXCEPTION_REGISTRATION_RECORD*>(frame.next);
    return value;
}

TEST(FaultGuardSeh, FaultsTheCalledCodeHandlesItselfStayItsOwn)
{
    ownHandled = 0;
    int value = 0;
    EXPECT_TRUE(RunGuarded([&] { value = LoadHandlingOwnFault(); }));
    EXPECT_EQ(ownHandled, 1);
    EXPECT_EQ(value, 99);
}

TEST(FaultGuardSeh, AnExceptionPassesThroughAndUnlinksTheFrame)
{
    void* const before = ChainHead();
    EXPECT_THROW(RunGuarded([] { throw std::runtime_error("passes through"); }), std::runtime_error);
    EXPECT_EQ(ChainHead(), before);
    EXPECT_FALSE(RunGuarded([] { NullWrite(); }));
    EXPECT_EQ(ChainHead(), before);
}

// A component built with the platform's own compiler throws its C++
// exceptions as structured exceptions; uncaught, they would end the process
// just as a fault would. Debug output raises one as well, and is handled by the
// system: it must not end the call.
TEST(FaultGuardSeh, ExceptionsTheCalledCodeRaisedEndOnlyTheCall)
{
    void* const before = ChainHead();
    const DWORD raised[] = {0xE06D7363u, 0xE0001234u, static_cast<DWORD>(STATUS_NO_MEMORY)};
    for (DWORD code : raised) {
        bool after = false;
        EXPECT_FALSE(RunGuarded([&] {
            RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
            after = true;
        })) << std::hex << code;
        EXPECT_FALSE(after);
        EXPECT_EQ(ChainHead(), before);
    }
    bool done = false;
    EXPECT_TRUE(RunGuarded([&] {
        OutputDebugStringA("guarded call speaking to the debugger");
        done = true;
    }));
    EXPECT_TRUE(done);
}

// Outside a guard a fault still ends the process with its code.
TEST(FaultGuardSehDeathTest, FaultOutsideAnyGuardStillEndsTheProcess)
{
    EXPECT_EXIT(
        {
            RunGuarded([] {});
            RunGuarded([] { NullWrite(); });
            try {
                RunGuarded([] { throw 1; });
            } catch (int) {
            }
            NullWrite();
        },
        ::testing::ExitedWithCode(static_cast<int>(EXCEPTION_ACCESS_VIOLATION)), "");
}

}  // namespace
}  // namespace nimla::platform
