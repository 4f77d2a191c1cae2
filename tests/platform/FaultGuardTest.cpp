// The fault guard with real faults in this process: each kind of fault comes
// back as false, and what the process had before the guard (its handlers, its
// signal mask, its default death on a fault) is there again afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "platform/FaultGuard.h"

namespace nimla::platform {
namespace {

int* volatile nullTarget = nullptr;
volatile int zeroDivisor = 0;
volatile int sink = 0;

// The faults must really happen, not be reported by a sanitizer first.
#define NIMLA_REAL_FAULT __attribute__((no_sanitize("address", "undefined"), noinline))

NIMLA_REAL_FAULT void NullWrite() { *nullTarget = 1; }
NIMLA_REAL_FAULT void WildWrite() { *reinterpret_cast<volatile int*>(std::uintptr_t{0x40}) = 1; }
NIMLA_REAL_FAULT void IllegalInstruction() { __builtin_trap(); }
NIMLA_REAL_FAULT void DivideByZero() { sink = 7 / zeroDivisor; }
// A store into a shared mapping past the end of its (truncated) file.
NIMLA_REAL_FAULT void BusError()
{
    static volatile char* page = [] {
        std::FILE* f = std::tmpfile();
        const long size = sysconf(_SC_PAGESIZE);
        if (f == nullptr || ftruncate(fileno(f), size) != 0)
            return static_cast<volatile char*>(nullptr);
        void* p = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fileno(f), 0);
        if (p == MAP_FAILED || ftruncate(fileno(f), 0) != 0)
            return static_cast<volatile char*>(nullptr);
        return static_cast<volatile char*>(p);
    }();
    ASSERT_NE(page, nullptr);
    page[0] = 1;
}
NIMLA_REAL_FAULT int Recurse(int depth)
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
    int signal;
};
const Fault kFaults[] = {
    {"null write", NullWrite, SIGSEGV},
    {"illegal instruction", IllegalInstruction, SIGILL},
    {"division by zero", DivideByZero, SIGFPE},
    {"bus error", BusError, SIGBUS},
};

TEST(FaultGuard, EachFaultComesBackAsFalseAndNormalCallsAsTrue)
{
    for (const Fault& f : kFaults) {
        bool reached = false;
        EXPECT_FALSE(RunGuarded([&] {
            reached = true;
            f.run();
        })) << f.name;
        EXPECT_TRUE(reached);
    }
    int calls = 0;
    EXPECT_TRUE(RunGuarded([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CallWithFaultGuard(nullptr, nullptr));
}

// The fault report names the signal and, for a bad store, the address.
TEST(FaultGuard, LastFaultNamesTheSignalAndTheDataAddress)
{
    for (const Fault& f : kFaults) {
        EXPECT_FALSE(RunGuarded([&] { f.run(); })) << f.name;
        EXPECT_EQ(LastFault().signal, static_cast<std::uint32_t>(f.signal)) << f.name;
    }
    EXPECT_FALSE(RunGuarded([] { NullWrite(); }));
    EXPECT_EQ(LastFault().address, 0u);
    EXPECT_FALSE(RunGuarded([] { WildWrite(); }));
    EXPECT_EQ(LastFault().address, 0x40u);
}

TEST(FaultGuard, FaultsOneAfterAnotherAllCome)
{
    for (int round = 0; round < 200; ++round)
        ASSERT_FALSE(RunGuarded([&] { kFaults[round % 4].run(); })) << round;
    EXPECT_TRUE(RunGuarded([] {}));
}

TEST(FaultGuard, StackOverflowIsCaughtOnTheHandlersOwnStack)
{
    EXPECT_FALSE(RunGuarded([] { sink = Recurse(0); }));
    EXPECT_TRUE(RunGuarded([] {}));
}

TEST(FaultGuard, NestedGuardsUnwindToTheInnermost)
{
    bool innerFaulted = false, outerWentOn = false;
    EXPECT_TRUE(RunGuarded([&] {
        innerFaulted = !RunGuarded([] { RunGuarded([] {}); NullWrite(); });
        outerWentOn = true;
    }));
    EXPECT_TRUE(innerFaulted);
    EXPECT_TRUE(outerWentOn);

    // A fault in the outer call after an inner guard has come and gone lands
    // in the outer guard.
    bool innerOk = false;
    EXPECT_FALSE(RunGuarded([&] {
        innerOk = RunGuarded([] {});
        DivideByZero();
    }));
    EXPECT_TRUE(innerOk);
}

void Marker(int) {}

struct SavedHandlers {
    struct sigaction saved[4];
    SavedHandlers()
    {
        struct sigaction mine{};
        mine.sa_handler = Marker;
        sigemptyset(&mine.sa_mask);
        mine.sa_flags = SA_RESTART;
        for (int k = 0; k < 4; ++k)
            sigaction(kFaults[k].signal, &mine, &saved[k]);
    }
    ~SavedHandlers()
    {
        for (int k = 0; k < 4; ++k)
            sigaction(kFaults[k].signal, &saved[k], nullptr);
    }
    static void ExpectMarkerInstalled(const char* after)
    {
        for (const Fault& f : kFaults) {
            struct sigaction now{};
            sigaction(f.signal, nullptr, &now);
            EXPECT_EQ(now.sa_handler, &Marker) << f.signal << " after " << after;
            EXPECT_TRUE(now.sa_flags & SA_RESTART);
        }
    }
};

TEST(FaultGuard, HandlersInstalledBeforeTheGuardAreThereAfterIt)
{
    SavedHandlers marker;
    EXPECT_TRUE(RunGuarded([] {}));
    SavedHandlers::ExpectMarkerInstalled("a normal call");
    for (const Fault& f : kFaults) {
        EXPECT_FALSE(RunGuarded([&] { f.run(); }));
        SavedHandlers::ExpectMarkerInstalled(f.name);
    }
    EXPECT_TRUE(RunGuarded([] { EXPECT_FALSE(RunGuarded([] { NullWrite(); })); }));
    SavedHandlers::ExpectMarkerInstalled("nested guards");
    EXPECT_THROW(RunGuarded([] { throw std::runtime_error("passes through"); }), std::runtime_error);
    SavedHandlers::ExpectMarkerInstalled("an exception");
}

TEST(FaultGuard, SignalMaskIsRestoredAfterAFault)
{
    sigset_t original, blockUsr1;
    sigemptyset(&blockUsr1);
    sigaddset(&blockUsr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blockUsr1, &original);

    // The faulting code changes the mask before it faults.
    EXPECT_FALSE(RunGuarded([] {
        sigset_t change;
        sigemptyset(&change);
        sigaddset(&change, SIGUSR1);
        sigprocmask(SIG_UNBLOCK, &change, nullptr);
        sigemptyset(&change);
        sigaddset(&change, SIGUSR2);
        sigprocmask(SIG_BLOCK, &change, nullptr);
        NullWrite();
    }));
    sigset_t now;
    sigprocmask(SIG_SETMASK, nullptr, &now);
    EXPECT_TRUE(sigismember(&now, SIGUSR1));
    EXPECT_FALSE(sigismember(&now, SIGUSR2));
    EXPECT_FALSE(sigismember(&now, SIGSEGV));
    sigprocmask(SIG_SETMASK, &original, nullptr);
}

// Outside a guard a fault ends the process with its signal, as if no guard had
// ever run; also after an exception went through a guard.
TEST(FaultGuardDeathTest, FaultOutsideAnyGuardStillKillsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Fault& f : kFaults) {
        EXPECT_EXIT(
            {
                alarm(10);  // a guard that jumps to a stale frame loops: fail, do not hang
                RunGuarded([] {});
                RunGuarded([] { NullWrite(); });
                f.run();
            },
            ::testing::KilledBySignal(f.signal), "")
            << f.name;
    }
    EXPECT_EXIT(
        {
            alarm(10);
            try {
                RunGuarded([] { throw 1; });
            } catch (int) {
            }
            NullWrite();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
}  // namespace nimla::platform
