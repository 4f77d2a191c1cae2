/*
 * Checks DeviceLibrarySet, which drives four device libraries: serial, bench, smoke bench and
 * inverter. A test hands the set a paths record through SetPaths, binds the libraries with
 * LoadAll, calls operations, then compares the answers with the log that each DeviceFixture keeps
 * of the entries reached. Refuse and Fault change how a fixture's library behaves, so one library
 * serves the good, refusing and faulting cases. SetPaths has to come before LoadAll, and a set can
 * be given new paths and loaded again after UnloadAll.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <string>

#include "devices/DeviceLibrarySet.h"
#include "platform/FixedText.h"
#include "tests/devices/DeviceFixture.h"

using nimla::DeviceKind;
using nimla::DeviceLibrarySet;
using nimla::LibraryPathsRecord;
using nimla::test::DeviceFixture;
using nimla::test::DeviceFixturePath;

namespace {

// Builds a record from four paths, placing each by its index constant rather than by argument
// position. An empty string means that device has no library, so Paths("", "", "", p) equips the
// inverter alone.
LibraryPathsRecord Paths(const std::string& serial, const std::string& bench, const std::string& smoke,
                         const std::string& inverter)
{
    LibraryPathsRecord record;
    nimla::platform::CopyFixedText(record.paths[nimla::kSerialLibraryPathIndex], serial.c_str());
    nimla::platform::CopyFixedText(record.paths[nimla::kBenchLibraryPathIndex], bench.c_str());
    nimla::platform::CopyFixedText(record.paths[nimla::kSmokeBenchLibraryPathIndex], smoke.c_str());
    nimla::platform::CopyFixedText(record.paths[nimla::kInverterLibraryPathIndex], inverter.c_str());
    return record;
}

// The four recording libraries a fully equipped station would have.
struct Station {
    // The fixtures live as long as the Station. Tests declare it before the set that uses it, so
    // the set is destroyed first.
    DeviceFixture serial{DeviceFixturePath("serial_device")};
    DeviceFixture bench{DeviceFixturePath("bench")};
    DeviceFixture smoke{DeviceFixturePath("smoke_bench")};
    DeviceFixture inverter{DeviceFixturePath("inverter")};

    LibraryPathsRecord AllPaths() const
    {
        return Paths(serial.Path(), bench.Path(), smoke.Path(), inverter.Path());
    }
    // Joins the logs in a fixed device order, not in call order. Comparing the result with one
    // device's text therefore also proves that the other three stayed silent.
    std::string Logs() const
    {
        return serial.Log() + bench.Log() + smoke.Log() + inverter.Log();
    }
};

TEST(DeviceLibrarySet, LoadAllIsTrueWhenAnyNonEmptyPathLoads)
{
    const std::string serial = DeviceFixturePath("serial_device");
    const std::string bench = DeviceFixturePath("bench");
    const std::string smoke = DeviceFixturePath("smoke_bench");
    const std::string inverter = DeviceFixturePath("inverter");
    const std::string missing = "/no/such/dir/device.so";
    // The flag loadAll is the expected return value; the four after it say which bindings must be
    // loaded afterwards.
    struct Case {
        const char* name;
        LibraryPathsRecord paths;
        bool loadAll;
        bool serial, bench, smoke, inverter;
    } cases[] = {
        {"all empty", Paths("", "", "", ""), false, false, false, false, false},
        {"only inverter", Paths("", "", "", inverter), true, false, false, false, true},
        {"all four", Paths(serial, bench, smoke, inverter), true, true, true, true, true},
        {"all missing", Paths(missing, missing, missing, missing), false, false, false, false, false},
        {"first missing, rest empty but bench", Paths(missing, bench, "", ""), true, false, true, false, false},
    };
    for (const Case& c : cases) {
        // A new set for each row keeps a library loaded by one row from satisfying the next.
        DeviceLibrarySet set;
        set.SetPaths(c.paths);
        // One loaded library is enough for true, and a failing path does not stop the later ones:
        // in the last row the serial path is missing, yet bench loads and the answer is true.
        EXPECT_EQ(set.LoadAll(), c.loadAll) << c.name;
        EXPECT_EQ(set.Serial().IsLoaded(), c.serial) << c.name;
        EXPECT_EQ(set.Bench().IsLoaded(), c.bench) << c.name;
        EXPECT_EQ(set.SmokeBench().IsLoaded(), c.smoke) << c.name;
        EXPECT_EQ(set.Inverter().IsLoaded(), c.inverter) << c.name;
        // This also runs for the rows where nothing was loaded, so UnloadAll has to accept an
        // empty set.
        set.UnloadAll();
        EXPECT_FALSE(set.Serial().IsLoaded() || set.Bench().IsLoaded() || set.SmokeBench().IsLoaded() ||
                     set.Inverter().IsLoaded())
            << c.name;
    }
}

TEST(DeviceLibrarySet, PathWithPercentSignsIsStoredAndLoadedUnchanged)
{
    nimla::test::TempDir dir;
    // Both the directory and the file name hold printf conversions. Were the path ever used as a
    // format string, it would come out altered or read arguments that do not exist.
    const std::filesystem::path odd = dir.Path() / "100%s %d%%" / "inv%n%x.so";
    std::filesystem::create_directories(odd.parent_path());
    // A real library is copied to the odd name, so a failed load can only come from the handling
    // of the path.
    std::filesystem::copy_file(DeviceFixturePath("inverter"), odd);

    // The fixture is tied to the copy, so the log below shows that the copy is the library that
    // was called.
    DeviceFixture fixture(odd.string());
    DeviceLibrarySet set;
    set.SetPaths(Paths("", "", "", odd.string()));
    EXPECT_STREQ(set.LibraryPath(DeviceKind::Inverter), odd.string().c_str());
    ASSERT_TRUE(set.LoadAll());
    EXPECT_TRUE(set.OpenInverter("COM2"));
    EXPECT_EQ(fixture.Log(), "OpenFreb(COM2)\n");
    set.UnloadAll();
}

TEST(DeviceLibrarySet, SetPathsTakesTheFirstFourFieldsAndNoCutPath)
{
    LibraryPathsRecord record;
    // Filling every byte with 'x' leaves no stray zero that could end a field by luck. The cast to
    // void* states that overwriting the object's raw bytes is intended.
    std::memset(static_cast<void*>(&record), 'x', sizeof record);  // no field terminated
    // The longest path that fits: 249 characters and the terminator take up the 250 bytes of a
    // field exactly.
    const std::string longest(249, 'p');
    // Fields 0, 1 and 3 get proper texts; field 2 keeps its 250 'x' bytes and is the one that must
    // be dropped.
    nimla::platform::CopyFixedText(record.paths[0], "/lib/serial.so");
    nimla::platform::CopyFixedText(record.paths[1], longest.c_str());
    nimla::platform::CopyFixedText(record.paths[3], "");

    DeviceLibrarySet set;
    set.SetPaths(record);
    EXPECT_STREQ(set.LibraryPath(DeviceKind::Serial), "/lib/serial.so");
    EXPECT_EQ(std::string(set.LibraryPath(DeviceKind::Bench)), longest);
    // 250 bytes without a terminator: the path did not fit and is not kept cut.
    EXPECT_STREQ(set.LibraryPath(DeviceKind::SmokeBench), "");
    EXPECT_STREQ(set.LibraryPath(DeviceKind::Inverter), "");
    // The kinds run from 1 to 4. One outside that range yields an empty string, not a null pointer
    // or a neighbouring field.
    EXPECT_STREQ(set.LibraryPath(static_cast<DeviceKind>(5)), "");

    // Paths are replaced, not merged, by a second call.
    set.SetPaths(Paths("", "b", "", ""));
    // The first call stored /lib/serial.so here; an empty field in the second record has to erase
    // it.
    EXPECT_STREQ(set.LibraryPath(DeviceKind::Serial), "");
    EXPECT_STREQ(set.LibraryPath(DeviceKind::Bench), "b");
}

TEST(DeviceLibrarySet, OpenDynoPortIsTrueOnlyWhenBothEntriesRan)
{
    {
        DeviceLibrarySet set;
        // With no library loaded there is no entry to run, so the answer is false.
        EXPECT_FALSE(set.OpenDynoPort("COM6", 9600, 8, 1, "NONE"));
    }
    // The log column tells the failures apart: it shows how far the SetSerial, OpenSerial sequence
    // got before the answer was decided.
    struct Case {
        const char* library;
        bool faulting;
        bool opened;
        const char* log;
    } cases[] = {
        // Refused throughout: SetSerial and OpenSerial return nothing to refuse with.
        {"serial_device", false, true, "SetSerial(COM6,9600,8,1,NONE)\nOpenSerial()\n"},
        {"serial_no_open", false, false, "SetSerial(COM6,9600,8,1,NONE)\n"},
        {"serial_no_set", false, false, ""},
        // SetSerial faults: OpenSerial is never reached.
        {"serial_device", true, false, "SetSerial(COM6,9600,8,1,NONE)\n"},
    };
    for (const Case& c : cases) {
        // Each row has its own fixture and set, so its log starts without the calls of the row
        // before.
        DeviceFixture fixture(DeviceFixturePath(c.library));
        DeviceLibrarySet set;
        set.SetPaths(Paths(fixture.Path(), "", "", ""));
        ASSERT_TRUE(set.LoadAll());
        fixture.Refuse(true);
        fixture.Fault(c.faulting);
        // For serial_no_open the settings do reach the library, but false is still due because the
        // second entry is absent. For serial_no_set the log must stay empty.
        EXPECT_EQ(set.OpenDynoPort("COM6", 9600, 8, 1, "NONE"), c.opened) << c.library << c.faulting;
        EXPECT_EQ(fixture.Log(), c.log) << c.library << c.faulting;
        // Fault mode ends before the unload, so OpenDynoPort is the only operation of the set that
        // runs under it.
        fixture.Fault(false);
        set.UnloadAll();
    }
}

#if !defined(_WIN32)
// A constructor fault leaves the loader half-way: the check runs in a child.
TEST(DeviceLibrarySet, AFaultInsideTheLoaderStopsTheLoadingAndIsTold)
{
    // The child leaves with 7 only if every condition holds; 1, or death by a signal, fails the
    // test. LoadAll must still be true, because the serial library loaded before the inverter's
    // fault. The fault must be recorded with its path and SIGSEGV. std::_Exit skips destructors
    // and exit handlers, which could otherwise enter the half-way loader again.
    EXPECT_EXIT(
        {
            const std::string serial = DeviceFixturePath("serial_device");
            const std::string faulting = DeviceFixturePath("inverter_load_fault");
            DeviceLibrarySet set;
            set.SetPaths(Paths(serial.c_str(), "", "", faulting.c_str()));
            const bool any = set.LoadAll();
            const bool told = any && set.Serial().IsLoaded() && !set.Inverter().IsLoaded() &&
                              set.Inverter().LoadFaulted() && faulting == set.LoadFaultedPath() &&
                              set.LoadFault().signal == SIGSEGV;
            std::_Exit(told ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
    // A set that has met no load fault gives an empty string, not null, so callers can print or
    // compare it directly.
    DeviceLibrarySet set;
    EXPECT_STREQ(set.LoadFaultedPath(), "");
}
#endif

// A device library that faults inside a call costs the call, never the manager.
TEST(DeviceLibrarySet, AFaultInsideADeviceLibraryIsAFailedCall)
{
    DeviceFixture serial(DeviceFixturePath("serial_device"));
    DeviceFixture inverter(DeviceFixturePath("inverter"));
    DeviceFixture bench(DeviceFixturePath("bench"));
    DeviceFixture smoke(DeviceFixturePath("smoke_bench"));
    DeviceLibrarySet set;
    set.SetPaths(Paths(serial.Path(), bench.Path(), smoke.Path(), inverter.Path()));
    ASSERT_TRUE(set.LoadAll());
    // Faults are switched on only after LoadAll, so they strike in the calls and not during
    // loading.
    for (const DeviceFixture* f : {&serial, &inverter, &bench, &smoke})
        f->Fault(true);
    EXPECT_FALSE(set.SendDynoCommand(nimla::kDynoLiftUp, 0, 0));
    EXPECT_FALSE(set.OpenInverter("COM2"));
    // For this operation nonzero means failure, the reverse of the open and start calls around it.
    // A fault must not come back as 0, which would read as success.
    EXPECT_NE(set.SetInverterRate(50.0f), 0) << "a rate the library never took is refused";
    EXPECT_FALSE(set.StartBench("a", "b", "c"));
    EXPECT_FALSE(set.StartSmokeBench("a", "b"));
    for (DeviceKind kind : {DeviceKind::Serial, DeviceKind::Bench, DeviceKind::SmokeBench, DeviceKind::Inverter})
        EXPECT_TRUE(set.CloseDevice(kind));
    // The fixture logs a call before it faults, so the log proves that each entry was reached, the
    // closing ones included. Code 30 is kDynoLiftUp, 0x1E.
    EXPECT_EQ(serial.Log(), "cdm_Sendcdminfo(30,0,0)\nCloseSerial()\n");
    EXPECT_EQ(inverter.Log(), "OpenFreb(COM2)\nSendFreb(50.00)\nCloseFreb()\n");
    EXPECT_EQ(bench.Log(), "BENCHStartStr(a|b|c)\nBENCHStop()\n");
    EXPECT_EQ(smoke.Log(), "DBENCHStartStr(a|b)\nDBENCHStop()\n");
    // The libraries still answer once they behave again.
    serial.Fault(false);
    // The same set succeeds without a reload: a fault fails that one call and leaves the binding
    // usable.
    EXPECT_TRUE(set.SendDynoCommand(nimla::kDynoLiftUp, 0, 0));
    for (const DeviceFixture* f : {&inverter, &bench, &smoke})
        f->Fault(false);
    set.UnloadAll();
}

TEST(DeviceLibrarySet, SendDynoCommandSendsTheCodeAndReportsTheAnswer)
{
    // These codes are passed to the library as they are, so their values are part of its
    // interface. The log prints them in decimal: 29, 30 and 31.
    EXPECT_EQ(nimla::kDynoEmergencyStop, 0x1D);
    EXPECT_EQ(nimla::kDynoLiftUp, 0x1E);
    EXPECT_EQ(nimla::kDynoLiftDown, 0x1F);

    DeviceFixture fixture(DeviceFixturePath("serial_device"));
    DeviceLibrarySet set;
    EXPECT_FALSE(set.SendDynoCommand(nimla::kDynoLiftUp, 0, 0));  // nothing loaded
    set.SetPaths(Paths(fixture.Path(), "", "", ""));
    ASSERT_TRUE(set.LoadAll());
    EXPECT_TRUE(set.SendDynoCommand(nimla::kDynoEmergencyStop, 0, 0));
    EXPECT_TRUE(set.SendDynoCommand(nimla::kDynoLiftUp, 0, 0));
    EXPECT_TRUE(set.SendDynoCommand(nimla::kDynoLiftDown, 0, 0));
    // A code outside the three named ones and extreme arguments pass through unchanged; the set
    // applies no range check of its own.
    EXPECT_TRUE(set.SendDynoCommand(0xFF, -1, 2147483647));
    // A refused command still reaches the library, which is why the log ends with a second lift-up
    // line although the answer is false.
    fixture.Refuse(true);
    EXPECT_FALSE(set.SendDynoCommand(nimla::kDynoLiftUp, 0, 0));
    EXPECT_EQ(fixture.Log(),
              "cdm_Sendcdminfo(29,0,0)\ncdm_Sendcdminfo(30,0,0)\ncdm_Sendcdminfo(31,0,0)\n"
              "cdm_Sendcdminfo(255,-1,2147483647)\ncdm_Sendcdminfo(30,0,0)\n");
    set.UnloadAll();

    // The same set is reused with another library after UnloadAll, so no entry of the first may
    // linger.
    DeviceFixture noSend(DeviceFixturePath("serial_no_send"));
    set.SetPaths(Paths(noSend.Path(), "", "", ""));
    ASSERT_TRUE(set.LoadAll());
    // The library is loaded but lacks the send entry, which counts as a failed command. Closing
    // through the same library still works.
    EXPECT_FALSE(set.SendDynoCommand(nimla::kDynoEmergencyStop, 0, 0));
    EXPECT_TRUE(set.CloseDevice(DeviceKind::Serial));
    EXPECT_EQ(noSend.Log(), "CloseSerial()\n");
    set.UnloadAll();
}

TEST(DeviceLibrarySet, InverterOpensOnNonzeroAndPassesTheRateResultOn)
{
    DeviceLibrarySet idle;
    EXPECT_FALSE(idle.OpenInverter("COM2"));
    // With no library the rate call answers 0, just as it does after success. A caller that must
    // know whether a rate was delivered cannot tell from this value alone.
    EXPECT_EQ(idle.SetInverterRate(50.0f), 0);

    DeviceFixture fixture(DeviceFixturePath("inverter"));
    DeviceLibrarySet set;
    set.SetPaths(Paths("", "", "", fixture.Path()));
    ASSERT_TRUE(set.LoadAll());
    // The low byte of 0x100 is zero, so an implementation that kept only one byte of the answer
    // would wrongly report failure.
    EXPECT_TRUE(set.OpenInverter("COM2"));  // the library answers 0x100
    EXPECT_EQ(set.SetInverterRate(50.0f), 0);
    fixture.Refuse(true);
    EXPECT_FALSE(set.OpenInverter("COM2"));
    // The library's own code, 7, comes back as it is and is not reduced to true or false.
    EXPECT_EQ(set.SetInverterRate(50.0f), 7);
    EXPECT_EQ(fixture.Log(), "OpenFreb(COM2)\nSendFreb(50.00)\nOpenFreb(COM2)\nSendFreb(50.00)\n");
    set.UnloadAll();

    DeviceFixture noSend(DeviceFixturePath("inverter_no_send"));
    set.SetPaths(Paths("", "", "", noSend.Path()));
    ASSERT_TRUE(set.LoadAll());
    // Refusing makes a SendFreb that exists answer 7, so the 0 below can only come from the entry
    // being absent.
    noSend.Refuse(true);
    EXPECT_EQ(set.SetInverterRate(50.0f), 0);
    set.UnloadAll();
}

TEST(DeviceLibrarySet, BenchesStartOnNonzeroWithTheTextsInOrder)
{
    Station station;
    DeviceLibrarySet idle;
    EXPECT_FALSE(idle.StartBench("a", "b", "c"));
    EXPECT_FALSE(idle.StartSmokeBench("a", "b"));

    DeviceLibrarySet set;
    set.SetPaths(station.AllPaths());
    ASSERT_TRUE(set.LoadAll());
    // Every text names a different port, so swapped arguments would show in the log, where the
    // texts are joined by '|'.
    EXPECT_TRUE(set.StartBench("COM3,9600,NONE,8,1", "COM4,9600,NONE,8,1", "COM5,9600,NONE,8,1"));
    EXPECT_TRUE(set.StartSmokeBench("COM7,9600,NONE,8,1", "COM-1,9600,8,1,NONE"));
    station.bench.Refuse(true);
    station.smoke.Refuse(true);
    EXPECT_FALSE(set.StartBench("x", "y", "z"));
    EXPECT_FALSE(set.StartSmokeBench("x", "y"));
    EXPECT_EQ(station.bench.Log(),
              "BENCHStartStr(COM3,9600,NONE,8,1|COM4,9600,NONE,8,1|COM5,9600,NONE,8,1)\nBENCHStartStr(x|y|z)\n");
    EXPECT_EQ(station.smoke.Log(), "DBENCHStartStr(COM7,9600,NONE,8,1|COM-1,9600,8,1,NONE)\nDBENCHStartStr(x|y)\n");
    set.UnloadAll();

    // Loaded, but the library lacks the start entries.
    set.SetPaths(Paths("", station.serial.Path(), station.serial.Path(), ""));
    // The serial library stands in both bench places. Loading asks only for a loadable library,
    // not for the entries of that device, so LoadAll is true and the start calls are what fail.
    ASSERT_TRUE(set.LoadAll());
    EXPECT_FALSE(set.StartBench("a", "b", "c"));
    EXPECT_FALSE(set.StartSmokeBench("a", "b"));
    set.UnloadAll();
}

TEST(DeviceLibrarySet, CloseDeviceClosesOnlyThatDeviceAndIsAlwaysTrue)
{
    // The kind is held as an integer so that 0, 5 and -1, which match no device, can be cast and
    // tried as well.
    struct Case {
        std::int32_t kind;
        const char* log;
    } cases[] = {
        {1, "CloseSerial()\n"}, {2, "BENCHStop()\n"}, {3, "DBENCHStop()\n"}, {4, "CloseFreb()\n"},
        {0, ""},                {5, ""},              {-1, ""},
    };
    Station station;
    DeviceLibrarySet set;
    set.SetPaths(station.AllPaths());
    ASSERT_TRUE(set.LoadAll());
    for (const Case& c : cases) {
        // Clearing all four logs before each kind leaves only this row's call to be compared.
        station.serial.Clear();
        station.bench.Clear();
        station.smoke.Clear();
        station.inverter.Clear();
        EXPECT_TRUE(set.CloseDevice(static_cast<DeviceKind>(c.kind))) << c.kind;
        EXPECT_EQ(station.Logs(), c.log) << c.kind;
    }
    set.UnloadAll();

    // Nothing loaded: every kind does nothing and still answers true.
    station.serial.Clear();
    // The same kinds again on an unloaded set; the log column does not apply here, as nothing may
    // be called.
    for (const Case& c : cases)
        EXPECT_TRUE(set.CloseDevice(static_cast<DeviceKind>(c.kind))) << c.kind;
    EXPECT_EQ(station.Logs(), "");
}

TEST(DeviceLibrarySet, CloseDevice4WithoutInverterLibraryTouchesNoOtherDevice)
{
    Station station;
    DeviceLibrarySet set;
    // The other three libraries are loaded so that a close sent to the wrong device would leave a
    // line in some log.
    set.SetPaths(Paths(station.serial.Path(), station.bench.Path(), station.smoke.Path(), ""));
    ASSERT_TRUE(set.LoadAll());
    EXPECT_TRUE(set.CloseDevice(DeviceKind::Inverter));
    EXPECT_EQ(station.Logs(), "");
    set.UnloadAll();
}

TEST(DeviceLibrarySet, ExitClosesTheSerialPortOnceAndUnloadsEverything)
{
    Station station;
    DeviceLibrarySet set;
    set.SetPaths(station.AllPaths());
    ASSERT_TRUE(set.LoadAll());
    EXPECT_TRUE(set.CloseDevice(DeviceKind::Serial));
    set.UnloadAll();
    // CloseDevice wrote this line. UnloadAll must not add a second one for a port already closed.
    EXPECT_EQ(station.Logs(), "CloseSerial()\n");
    EXPECT_FALSE(set.Serial().IsLoaded());
    EXPECT_FALSE(set.Bench().IsLoaded());
    EXPECT_FALSE(set.SmokeBench().IsLoaded());
    EXPECT_FALSE(set.Inverter().IsLoaded());
    // After unloading, the operations report as for absent libraries.
    EXPECT_FALSE(set.OpenDynoPort("COM6", 9600, 8, 1, "NONE"));
    EXPECT_EQ(set.SetInverterRate(50.0f), 0);
    // The log is unchanged after the two calls above, so neither went through an entry of an
    // unloaded library.
    EXPECT_EQ(station.Logs(), "CloseSerial()\n");
}

TEST(DeviceLibrarySet, InstanceIsOneObjectForTheProgram)
{
    EXPECT_EQ(&DeviceLibrarySet::Instance(), &DeviceLibrarySet::Instance());
    // The tests here work on local sets, so the shared instance is still in its initial, unloaded
    // state.
    EXPECT_FALSE(DeviceLibrarySet::Instance().Serial().IsLoaded());
}

}  // namespace
