// The demo device libraries loaded with the real loader, talking to the real
// bench simulator over pseudo-terminals (under Wine through the COM ports the
// prefix links to them): what the manager and the calibration components see
// through the exported names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/DynamicLibrary.h"
#include "station/devices/tests/SimulatorProcess.h"

namespace nimla::station {
namespace {

using testing::BenchState;
using testing::SetEnvironment;
using testing::SimulatorProcess;
using testing::WaitForBenchState;

// Picks the cases and the expected sentences that differ between the two systems.
constexpr bool kOnWindows = NIMLA_TEST_ON_WINDOWS != 0;

using SetSerialFn = void (*)(const char*, std::int32_t, std::int32_t, std::int32_t, const char*);
using VoidFn = void (*)();
using SendFn = std::uint8_t (*)(std::uint8_t, std::int32_t, std::int32_t);
using GetFn = std::uint8_t (*)(std::int32_t, std::int32_t, std::int32_t);
using ReadFn = std::int32_t (*)(char*, std::int32_t);
using TextFn = const char* (*)();
using OpenFrebFn = std::int32_t (*)(const char*);
using SendFrebFn = std::int32_t (*)(float);
using StartStrFn = std::int32_t (*)(const char*, const char*, const char*);
using DStartStrFn = std::int32_t (*)(const char*, const char*);
using PerformFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

// The cast is unchecked: Fn must match the exported function's real signature, or the call itself
// goes wrong.
template <typename Fn>
Fn Entry(platform::LibraryHandle library, const char* name)
{
    return reinterpret_cast<Fn>(platform::FindSymbol(library, name));
}

std::string Lib(const char* name)
{
    return std::string(NIMLA_STATION_LIB_DIR) + "/" + name + NIMLA_STATION_LIB_SUFFIX;
}

// The serial library with its entry points resolved. The members are initialised in the order they
// are declared, so handle must stay first: each Entry call below it uses it.
struct Serial {
    platform::LibraryHandle handle = platform::OpenLibrary(Lib("DynoSerial").c_str());
    SetSerialFn setSerial = Entry<SetSerialFn>(handle, "SetSerial");
    VoidFn open = Entry<VoidFn>(handle, "OpenSerial");
    VoidFn close = Entry<VoidFn>(handle, "CloseSerial");
    SendFn send = Entry<SendFn>(handle, "cdm_Sendcdminfo");
    GetFn get = Entry<GetFn>(handle, "cdm_Getcdminfo");
    ReadFn read = Entry<ReadFn>(handle, "cdm_ReadValues");
    TextFn lastError = Entry<TextFn>(handle, "cdm_LastError");

    // Neither call returns a result, so a port that failed to open shows only in the next
    // command's result and in lastError. That is why the tests follow OpenPort with a send or a
    // get.
    void OpenPort(const char* port, std::int32_t baud = 9600)
    {
        setSerial(port, baud, 8, 1, "NONE");
        open();
    }
};

// Each test gets its own bench directory and its own simulator, so lift, rollers and emergency
// stop start fresh and no state leaks from one test into the next.
class DeviceLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = testing::MakeBenchDir();
        ASSERT_FALSE(dir_.empty());
        // The ports named here are the ones the simulator is asked to serve; tests that need a
        // missing port pick another number, such as COM9 or COM12.
        ASSERT_TRUE(simulator_.Start(NIMLA_SIMULATOR, dir_,
                                     "--dyno COM6 --inverter COM7 --analyser COM3 --analyser COM4 --smoke COM5"));
        // Set only after Start has succeeded, because the simulator writes the map before it
        // counts as ready.
        SetEnvironment("NIMLA_PORT_MAP", (dir_ + "/ports.ini").c_str());
        ASSERT_NE(serial_.handle, nullptr) << platform::LastLibraryError();
    }
    void TearDown() override
    {
        // The port is closed while the simulator still runs, and the directory goes last because
        // the simulator keeps its files there.
        serial_.close();
        simulator_.Stop();
        testing::RemoveBenchDir(dir_);
    }

    std::string dir_;
    SimulatorProcess simulator_;
    Serial serial_;
};

// Checks each command from both sides: the state file tells what the simulator did, and get tells
// what the library reads back over the line. Item 1 follows the lift, 1 for up and 0 for down.
TEST_F(DeviceLibraries, LiftCommandsMoveTheSimulatedLift)
{
    serial_.OpenPort("COM6");
    ASSERT_EQ(serial_.get(0, 0, 0), 1) << serial_.lastError();
    EXPECT_EQ(serial_.send(0x1E, 0, 0), 1) << serial_.lastError();
    // The state file is written by another process, so the test polls for the value instead of
    // reading it once.
    EXPECT_TRUE(WaitForBenchState(dir_, "Lift", "UP"));
    EXPECT_EQ(serial_.get(1, 0, 0), 1);
    EXPECT_EQ(serial_.send(0x1F, 0, 0), 1);
    EXPECT_TRUE(WaitForBenchState(dir_, "Lift", "DOWN"));
    EXPECT_EQ(serial_.get(1, 0, 0), 0);
    // Commands that succeed leave no error text behind.
    EXPECT_STREQ(serial_.lastError(), "");

    // A code the dynamometer does not know is refused, with the reason kept.
    EXPECT_EQ(serial_.send(0x20, 0, 0), 0);
    // The code is sent as 0x20 and reported in decimal, hence 32.
    EXPECT_NE(std::strstr(serial_.lastError(), "unknown code 32"), nullptr) << serial_.lastError();
    // The line still works after a refusal.
    EXPECT_EQ(serial_.send(0x1D, 0, 0), 1);
    // Item 2 reads 1 after command 0x1D, the emergency stop.
    EXPECT_EQ(serial_.get(2, 0, 0), 1);
    EXPECT_TRUE(WaitForBenchState(dir_, "EmergencyStop", "1"));
}

// Two libraries work on one simulated bench: the rate set through the inverter on COM7 must show
// up in what the dynamometer reports on COM6.
TEST_F(DeviceLibraries, InverterDrivesRollersThatTheDynamometerReports)
{
    platform::LibraryHandle inverter = platform::OpenLibrary(Lib("Inverter").c_str());
    ASSERT_NE(inverter, nullptr);
    auto openFreb = Entry<OpenFrebFn>(inverter, "OpenFreb");
    auto sendFreb = Entry<SendFrebFn>(inverter, "SendFreb");
    auto closeFreb = Entry<VoidFn>(inverter, "CloseFreb");
    auto frebError = Entry<TextFn>(inverter, "FrebLastError");

    serial_.OpenPort("COM6");
    // OpenFreb gives non-zero for success, while SendFreb below gives 0 for success, so the two
    // checks point in opposite directions.
    ASSERT_NE(openFreb("com7"), 0) << frebError();  // port names are not case-sensitive
    EXPECT_EQ(sendFreb(50.0f), 0);
    EXPECT_TRUE(WaitForBenchState(dir_, "Rate", "50.0"));
    // The rate of 150 is refused and the rollers keep the 50 set before, which the dynamometer's
    // reading below confirms.
    EXPECT_NE(sendFreb(150.0f), 0);
    EXPECT_NE(std::strstr(frebError(), "out of range"), nullptr) << frebError();

    // With the rollers turning the dynamometer refuses to lift.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(serial_.send(0x1E, 0, 0), 0);
    EXPECT_NE(std::strstr(serial_.lastError(), "rollers turning"), nullptr) << serial_.lastError();
    char values[200];
    // Filled with a visible character so that text found afterwards must have come from the
    // library, not from a buffer that happened to hold zeros.
    std::memset(values, 'x', sizeof values);
    ASSERT_EQ(serial_.read(values, sizeof values), 1);
    EXPECT_NE(std::strstr(values, "rate=50.0"), nullptr) << values;

    // Closing the inverter brings the rollers to rest.
    closeFreb();
    EXPECT_TRUE(WaitForBenchState(dir_, "Rate", "0.0"));
    EXPECT_NE(sendFreb(50.0f), 0);  // closed: nothing is sent
    platform::CloseLibrary(inverter);
}

// Takes both bench libraries through start, read and stop, side by side on different ports.
TEST_F(DeviceLibraries, BenchesStartReadAndStop)
{
    platform::LibraryHandle gas = platform::OpenLibrary(Lib("GasBench").c_str());
    platform::LibraryHandle smoke = platform::OpenLibrary(Lib("SmokeBench").c_str());
    ASSERT_NE(gas, nullptr);
    ASSERT_NE(smoke, nullptr);
    auto startGas = Entry<StartStrFn>(gas, "BENCHStartStr");
    auto readGas = Entry<ReadFn>(gas, "BENCHReadValues");
    auto performGas = Entry<PerformFn>(gas, "BENCHPerformFunc");
    auto stopGas = Entry<VoidFn>(gas, "BENCHStop");
    auto startSmoke = Entry<DStartStrFn>(smoke, "DBENCHStartStr");
    auto readSmoke = Entry<ReadFn>(smoke, "DBENCHReadValues");
    auto stopSmoke = Entry<VoidFn>(smoke, "DBENCHStop");

    // The simulator was given no COM8, yet the start is expected to succeed with that port as the
    // third setting.
    ASSERT_EQ(startGas("COM4,9600,NONE,8,1", "COM3,9600,NONE,8,1", "COM8,9600,NONE,8,1"), 1);
    char values[120];
    ASSERT_EQ(readGas(values, sizeof values), 1);
    EXPECT_NE(std::strstr(values, "HC="), nullptr) << values;
    EXPECT_NE(std::strstr(values, "FLOW="), nullptr) << values;
    EXPECT_EQ(performGas(1, 0, 0, 0), 1);
    // An unknown function number gives 0, as a failure does, and must not disturb the bench: the
    // read below still works.
    EXPECT_EQ(performGas(7, 0, 0, 0), 0);

    // A buffer too small for the readings gets a cut, terminated text.
    char small[8];
    // Without a terminator from the library strlen would run on past the filled array. With 8
    // bytes the expected text is 7 characters and the closing zero.
    std::memset(small, 'x', sizeof small);
    ASSERT_EQ(readGas(small, sizeof small), 1);
    EXPECT_EQ(std::strlen(small), 7u);

    // DBENCHStartStr ignores its second text, so only the first decides the result.
    ASSERT_EQ(startSmoke("COM5,9600,NONE,8,1", "COM-1,9600,8,1,NONE"), 1);
    ASSERT_EQ(readSmoke(values, sizeof values), 1);
    EXPECT_NE(std::strstr(values, "K="), nullptr) << values;

    stopGas();
    stopSmoke();
    EXPECT_EQ(readGas(values, sizeof values), 0);
    // values still held the smoke reading from above, so an empty text shows that the failed read
    // cleared the buffer.
    EXPECT_STREQ(values, "");
    platform::CloseLibrary(gas);
    platform::CloseLibrary(smoke);
}

// Bad set-ups: each is reported through the result and a sentence, none hangs.
enum class System { Both, Linux, Windows };

// One bad set-up: the port and baud to open, the map to use and a piece of the sentence that must
// come back.
struct BadPort {
    const char* name;
    const char* port;
    std::int32_t baud;
    const char* mapFile;  // nullptr: the simulator's map; "": setting removed
    const char* errorPart;
    System system;
};

void PrintTo(const BadPort& c, std::ostream* os)
{
    *os << c.name;
}

class DeviceLibrariesBadPort : public DeviceLibraries, public ::testing::WithParamInterface<BadPort> {};

// The fixture has already started a working simulator, so the refusal comes from the changed
// setting alone.
TEST_P(DeviceLibrariesBadPort, CommandIsRefusedWithAReason)
{
    const BadPort& c = GetParam();
    // Compares "is a Windows case" with "runs on Windows": a Linux case on Windows gives false !=
    // true and is skipped, and a case for both systems runs everywhere.
    if (c.system != System::Both && (c.system == System::Windows) != kOnWindows)
        GTEST_SKIP() << "a case of the other system";
    // Must come before OpenPort, so that the changed map is in place when the port is looked up.
    // An empty text becomes nullptr, which removes the setting.
    if (c.mapFile != nullptr)
        SetEnvironment("NIMLA_PORT_MAP", *c.mapFile == '\0' ? nullptr : c.mapFile);
    serial_.OpenPort(c.port, c.baud);
    EXPECT_EQ(serial_.send(0x1E, 0, 0), 0);
    EXPECT_NE(std::strstr(serial_.lastError(), c.errorPart), nullptr) << serial_.lastError();
    // The refused command must not have moved the simulated lift.
    EXPECT_EQ(BenchState(dir_, "Lift"), "DOWN");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceLibrariesBadPort,
    ::testing::Values(
        BadPort{"PortWithoutMapping", "COM9", 9600, nullptr, "COM9 has no mapping", System::Linux},
        BadPort{"MapSettingMissing", "COM6", 9600, "", "NIMLA_PORT_MAP is not set", System::Linux},
        BadPort{"MapFileMissing", "COM6", 9600, "/nonexistent/ports.ini", "cannot be read", System::Linux},
        BadPort{"DevicePathMissing", "/dev/nimla-no-such-port", 9600, nullptr, "cannot open", System::Linux},
        BadPort{"NotASerialDevice", "/dev/null", 9600, nullptr, "not a serial device", System::Linux},
        // The prefix has no COM12: the name is the device, and it is not there.
        BadPort{"PortWithoutDevice", "COM12", 9600, nullptr, "cannot open \\\\.\\COM12: no such port",
                System::Windows},
        BadPort{"NotACommDevice", "\\\\.\\NUL", 9600, nullptr, "not a serial device", System::Windows},
        BadPort{"UnsupportedBaud", "COM6", 1234, nullptr, "baud rate 1234", System::Both}),
    [](const ::testing::TestParamInfo<BadPort>& info) { return info.param.name; });

// Covers two failures: a command on a port that was open when the simulator died, and an attempt
// to open the port again afterwards.
TEST_F(DeviceLibraries, VanishedSimulatorIsReportedNotWaitedOn)
{
    serial_.OpenPort("COM6");
    // Proves that the line worked, so the failures below come from the kill.
    ASSERT_EQ(serial_.send(0x1E, 0, 0), 1);
    simulator_.Kill();

    // One clock covers both failures and the reopening; together they must stay under five
    // seconds.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial_.send(0x1F, 0, 0), 0);
    // The sentence has to name the port as the caller gave it, not just the system's reason.
    EXPECT_NE(std::strstr(serial_.lastError(), "COM6"), nullptr) << serial_.lastError();
    // Reopening: on Linux the map names a process that is gone (a killed
    // simulator could not remove its map); on Windows the COM link leads to a
    // pseudo-terminal that is no more.
    serial_.close();
    serial_.OpenPort("COM6");
    EXPECT_EQ(serial_.send(0x1F, 0, 0), 0);
    EXPECT_NE(std::strstr(serial_.lastError(), kOnWindows ? "no such port" : "is not running"), nullptr)
        << serial_.lastError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(DeviceLibraries, SilentDeviceTimesOut)
{
    // A line nobody answers on: the read deadline ends the wait.
    testing::SilentLine silent;
    ASSERT_TRUE(silent.Open(dir_));
    serial_.OpenPort(silent.PortName().c_str());
    // Started after OpenPort, so only the command and its wait for an answer are measured.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial_.send(0x1E, 0, 0), 0);
    EXPECT_NE(std::strstr(serial_.lastError(), "no answer"), nullptr) << serial_.lastError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The request did go out on the line.
    const std::string seen = silent.Received();
    // Command 0x1E goes out as decimal 30, followed by its two arguments and a line feed. rfind
    // from position 0 accepts the text only at the very start, so stray bytes before it would
    // fail.
    EXPECT_EQ(seen.rfind("CMD 30 0 0\n", 0), 0u) << seen;
}

// The counterpart to the killed simulator: one that is asked to stop tidies up, and opening a port
// then fails because the map file is gone.
TEST_F(DeviceLibraries, StoppedSimulatorRemovesItsMap)
{
    if (!SimulatorProcess::CanStop())
        GTEST_SKIP() << "the simulator belongs to the wrapper here";
    EXPECT_TRUE(std::ifstream(dir_ + "/ports.ini").good());
    // TearDown calls Stop again; on Linux that second call finds no child and just returns -1.
    const int status = simulator_.Stop();
    EXPECT_TRUE(SimulatorProcess::EndedCleanly(status)) << status;
    EXPECT_FALSE(std::ifstream(dir_ + "/ports.ini").good());
    // The state file outlives the simulator and carries its last word, Running=0.
    EXPECT_EQ(BenchState(dir_, "Running"), "0");
    serial_.OpenPort("COM6");
    EXPECT_EQ(serial_.send(0x1E, 0, 0), 0);
    EXPECT_NE(std::strstr(serial_.lastError(), "is the bench simulator running"), nullptr) << serial_.lastError();
}

}  // namespace
}  // namespace nimla::station
