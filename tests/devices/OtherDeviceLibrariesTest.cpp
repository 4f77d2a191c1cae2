// The inverter, analyser bench and smoke bench bindings: each forwards to its
// own entries, gives 0 or does nothing for an absent entry, and is empty after
// Unload.
#include <gtest/gtest.h>

#include "devices/BenchLibrary.h"
#include "devices/InverterLibrary.h"
#include "devices/SmokeBenchLibrary.h"
#include "tests/devices/DeviceFixture.h"

using nimla::test::DeviceFixture;
using nimla::test::DeviceFixturePath;

namespace {

TEST(InverterLibrary, ForwardsAndPassesResultsOnUnchanged)
{
    DeviceFixture fixture(DeviceFixturePath("inverter"));
    nimla::InverterLibrary inverter;
    ASSERT_TRUE(inverter.Load(fixture.Path()));
    // The binding returns the library's raw integer; turning nonzero into true is left to
    // DeviceLibrarySet::OpenInverter.
    EXPECT_EQ(inverter.OpenFreb("COM2"), 0x100);
    EXPECT_EQ(inverter.SendFreb(50.0f), 0);
    inverter.CloseFreb();
    fixture.Refuse(true);
    EXPECT_EQ(inverter.OpenFreb("COM3"), 0);
    // Refusal changes the answer but not the forwarding: 12.5 still arrives and is logged as
    // 12.50.
    EXPECT_EQ(inverter.SendFreb(12.5f), 7);
    EXPECT_EQ(fixture.Log(), "OpenFreb(COM2)\nSendFreb(50.00)\nCloseFreb()\nOpenFreb(COM3)\nSendFreb(12.50)\n");

    inverter.Unload();
    // Emptying the log after Unload means that any line found at the end must come from a call on
    // the empty binding.
    fixture.Clear();
    EXPECT_FALSE(inverter.IsLoaded());
    EXPECT_EQ(inverter.OpenFreb("COM2"), 0);
    EXPECT_EQ(inverter.SendFreb(50.0f), 0);
    inverter.CloseFreb();
    EXPECT_EQ(fixture.Log(), "");
}

TEST(InverterLibrary, AbsentSendFrebGivesZeroWhileTheOthersWork)
{
    DeviceFixture fixture(DeviceFixturePath("inverter_no_send"));
    nimla::InverterLibrary inverter;
    ASSERT_TRUE(inverter.Load(fixture.Path()));
    fixture.Refuse(true);  // a present SendFreb would now answer 7
    EXPECT_EQ(inverter.SendFreb(50.0f), 0);
    inverter.CloseFreb();
    // Only the close is logged: one missing entry leaves its own slot empty and does not make Load
    // fail or disable the others.
    EXPECT_EQ(fixture.Log(), "CloseFreb()\n");
    inverter.Unload();
}

TEST(BenchLibrary, ForwardsEveryEntryAndIsEmptyAfterUnload)
{
    DeviceFixture fixture(DeviceFixturePath("bench"));
    nimla::BenchLibrary bench;
    ASSERT_TRUE(bench.Load(fixture.Path()));
    // All arguments differ, so a swapped or repeated one would show in the log.
    EXPECT_EQ(bench.BENCHStart(1, 2, 3), 1);
    EXPECT_EQ(bench.BENCHPerformFunc(4, 5, 6, 7), 1);
    // The third text has its own speed, parity and bit counts, which shows that the binding passes
    // each text on without normalising it.
    EXPECT_EQ(bench.BENCHStartStr("COM3,9600,NONE,8,1", "COM4,9600,NONE,8,1", "COM5,4800,ODD,7,2"), 0x100);
    bench.BENCHStop();
    EXPECT_EQ(fixture.Log(),
              "BENCHStart(1,2,3)\nBENCHPerformFunc(4,5,6,7)\n"
              "BENCHStartStr(COM3,9600,NONE,8,1|COM4,9600,NONE,8,1|COM5,4800,ODD,7,2)\nBENCHStop()\n");

    bench.Unload();
    fixture.Clear();
    // An empty slot answers 0, which callers read as a refused start, as a real start answers
    // 0x100.
    EXPECT_EQ(bench.BENCHStartStr("a", "b", "c"), 0);
    EXPECT_EQ(bench.BENCHStart(1, 2, 3), 0);
    bench.BENCHStop();
    EXPECT_EQ(fixture.Log(), "");
}

TEST(SmokeBenchLibrary, ForwardsEveryEntryAndIsEmptyAfterUnload)
{
    DeviceFixture fixture(DeviceFixturePath("smoke_bench"));
    nimla::SmokeBenchLibrary smoke;
    ASSERT_TRUE(smoke.Load(fixture.Path()));
    EXPECT_EQ(smoke.DBENCHStart(1, 2), 1);
    EXPECT_EQ(smoke.DBENCHPerformFunc(4, 5, 6, 7), 1);
    // The two texts order their parts differently, with parity third in one and last in the other.
    // Both must arrive verbatim, since the binding does not parse them.
    EXPECT_EQ(smoke.DBENCHStartStr("COM7,9600,NONE,8,1", "COM-1,9600,8,1,NONE"), 0x100);
    smoke.DBENCHStop();
    EXPECT_EQ(fixture.Log(),
              "DBENCHStart(1,2)\nDBENCHPerformFunc(4,5,6,7)\n"
              "DBENCHStartStr(COM7,9600,NONE,8,1|COM-1,9600,8,1,NONE)\nDBENCHStop()\n");

    smoke.Unload();
    fixture.Clear();
    // A call through a pointer left over from the unloaded library would be undefined, so the
    // slots must be emptied by Unload.
    EXPECT_EQ(smoke.DBENCHStartStr("a", "b"), 0);
    smoke.DBENCHStop();
    EXPECT_EQ(fixture.Log(), "");
}

// A library that exports none of a binding's names still loads into it, with
// every slot empty.
TEST(DeviceBindings, LibraryWithoutTheirEntriesLoadsWithEverySlotEmpty)
{
    // Three bindings load one file whose entries belong to none of them. A true result from Load
    // therefore says nothing about which calls will work.
    DeviceFixture fixture(DeviceFixturePath("serial_device"));
    nimla::InverterLibrary inverter;
    nimla::BenchLibrary bench;
    nimla::SmokeBenchLibrary smoke;
    ASSERT_TRUE(inverter.Load(fixture.Path()));
    ASSERT_TRUE(bench.Load(fixture.Path()));
    ASSERT_TRUE(smoke.Load(fixture.Path()));
    EXPECT_EQ(inverter.OpenFreb("COM2"), 0);
    EXPECT_EQ(bench.BENCHStartStr("a", "b", "c"), 0);
    EXPECT_EQ(smoke.DBENCHStartStr("a", "b"), 0);
    inverter.CloseFreb();
    bench.BENCHStop();
    smoke.DBENCHStop();
    EXPECT_EQ(fixture.Log(), "");
    // Each binding made its own load, so each one is unloaded separately.
    inverter.Unload();
    bench.Unload();
    smoke.Unload();
}

}  // namespace
