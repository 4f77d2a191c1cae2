// The fault guard with real faults in this process: each kind of fault comes
// back as false, in the thread and the guard where it happened, and outside
// every guard a fault goes where it went before the guard existed (the
// handler installed before ours, or the default death by that signal).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "platform/DynamicLibrary.h"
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

// Two threads fault at the same moment, round after round: each fault lands
// in its own thread's guard and is reported there, never in the other's.
TEST(FaultGuard, FaultsInTwoThreadsAtOnceEachReachTheirOwnGuard)
{
    constexpr int kRounds = 200;
    std::atomic<int> arrived{0};
    auto worker = [&](int index, int* caught, int* wrongSignal) {
        const Fault& mine = kFaults[index == 0 ? 0 : 2];  // null write / division by zero
        for (int round = 0; round < kRounds; ++round) {
            // Both threads leave this spin together, so their faults overlap.
            arrived.fetch_add(1);
            while (arrived.load() < 2 * (round + 1)) {
            }
            const bool returned = RunGuarded([&] { RunGuarded([] {}); mine.run(); });
            if (!returned)
                ++*caught;
            if (LastFault().signal != static_cast<std::uint32_t>(mine.signal))
                ++*wrongSignal;
        }
    };
    int caught[2] = {}, wrong[2] = {};
    std::thread a(worker, 0, &caught[0], &wrong[0]);
    std::thread b(worker, 1, &caught[1], &wrong[1]);
    a.join();
    b.join();
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(caught[t], kRounds) << "thread " << t;
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    }
}

bool Blocked(int signal)
{
    sigset_t now;
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    return sigismember(&now, signal) == 1;
}

void Block(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A blocked processor fault is not delivered (the kernel ends the process):
// a component that blocks one and returns must not leave the next guard, or
// the handler that was there before us, powerless.
TEST(FaultGuard, AComponentThatBlocksTheFaultSignalsIsCaughtNextTime)
{
    for (const Fault& f : kFaults) {
        EXPECT_TRUE(RunGuarded([&] { Block(f.signal); }));
        EXPECT_FALSE(Blocked(f.signal)) << f.name << " blocked after a normal return";
        EXPECT_FALSE(RunGuarded([&] { f.run(); })) << f.name;
        EXPECT_FALSE(Blocked(f.signal)) << f.name << " blocked after its fault";
    }
    // The mask of signals the guard does not handle is the component's affair.
    EXPECT_TRUE(RunGuarded([] { Block(SIGUSR2); }));
    EXPECT_TRUE(Blocked(SIGUSR2));
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    pthread_sigmask(SIG_UNBLOCK, &usr2, nullptr);
}

void PlainTakeover(int signal) { _exit(100 + signal); }
void InfoTakeover(int signal, siginfo_t* info, void*)
{
    // The fault's own details reach the handler we pass it on to.
    _exit(info != nullptr && info->si_signo == signal && info->si_code > 0 ? 150 + signal : 1);
}

// What was installed before the first guard still handles faults outside
// every guard, with the kind of arguments it asked for, while faults inside
// guards are still ours.
TEST(FaultGuardDeathTest, AHandlerInstalledBeforeUsStillHandlesFaultsOutsideGuards)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool withInfo : {false, true}) {
        for (const Fault& f : kFaults) {
            EXPECT_EXIT(
                {
                    alarm(10);
                    struct sigaction theirs{};
                    sigemptyset(&theirs.sa_mask);
                    if (withInfo) {
                        theirs.sa_sigaction = InfoTakeover;
                        theirs.sa_flags = SA_SIGINFO;
                    } else {
                        theirs.sa_handler = PlainTakeover;
                    }
                    sigaction(f.signal, &theirs, nullptr);
                    if (RunGuarded([&] { f.run(); }))
                        _exit(2);
                    std::fputs("caught inside\n", stderr);
                    f.run();
                },
                ::testing::ExitedWithCode((withInfo ? 150 : 100) + f.signal), "caught inside")
                << f.name << (withInfo ? " (siginfo handler)" : " (plain handler)");
        }
    }
}

// A library loaded after the first guard takes the handlers over: the next
// guard puts ours back, and the library's handler becomes the one that
// faults outside guards go on to.
TEST(FaultGuardDeathTest, AHandlerTakenOverByALaterLibraryIsInstalledAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Fault& f : kFaults) {
        EXPECT_EXIT(
            {
                alarm(10);
                if (!RunGuarded([] {}))
                    _exit(2);
                if (OpenLibrary(NIMLA_FIXTURE_DIR "/takes_over_faults.cal") == nullptr)
                    _exit(3);
                if (RunGuarded([&] { f.run(); }))
                    _exit(4);
                std::fputs("caught inside\n", stderr);
                f.run();
            },
            ::testing::ExitedWithCode(70 + f.signal), "caught inside")
            << f.name;
        // The same when the newly loaded library's first call takes over.
        EXPECT_EXIT(
            {
                alarm(10);
                if (!RunGuarded([] {}) || OpenLibrary(NIMLA_FIXTURE_DIR "/fixture.cal") == nullptr)
                    _exit(2);
                RunGuarded([&] {
                    struct sigaction theirs{};
                    sigemptyset(&theirs.sa_mask);
                    theirs.sa_handler = PlainTakeover;
                    sigaction(f.signal, &theirs, nullptr);
                });
                if (RunGuarded([&] { f.run(); }))
                    _exit(4);
                std::fputs("caught inside\n", stderr);
                f.run();
            },
            ::testing::ExitedWithCode(100 + f.signal), "caught inside")
            << f.name << " taken over in the library's first call";
    }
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
