// The demo components loaded with the real loader into a Qt application,
// against a real station: the stand-in SysENV.dll reading a station file in a
// temporary directory, the demo device libraries, the bench simulator. The
// test opens the ports as the manager does before ExtShow, then drives the
// screens like an operator.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "components/ComponentRect.h"
#include "platform/DynamicLibrary.h"
#include "station/components/tests/ScreenScript.h"
#include "station/devices/tests/SimulatorProcess.h"

namespace nimla::station {
namespace {

using testing::App;
using testing::Child;
using testing::Modal;
using testing::Script;
using testing::SimulatorProcess;

using ExtShowFn = std::int32_t (*)(std::intptr_t, ComponentRect);
using ExtParamSaveFn = std::int32_t (*)(char*);
using ExtPrintScreenFn = std::int32_t (*)(std::intptr_t, std::intptr_t, ComponentRect);
using SetSerialFn = void (*)(const char*, std::int32_t, std::int32_t, std::int32_t, const char*);
using VoidFn = void (*)();
using OpenFrebFn = std::int32_t (*)(const char*);

// Corners, not a size: left 100, top 80, right 740, bottom 500, so the loss test expects a window
// 640 wide and 420 high.
constexpr ComponentRect kHost{100, 80, 740, 500};
// Mixes a comment, a blank line, CRLF ends and both "key = value" and "key=value", so a component
// that reformatted the file while saving would fail the comparisons.
const char kCalibIni[] = "; kept as it is\r\n[DYNO]\r\nRollerDiameter = 218.0\r\n\r\n[TORQUECALIB]\r\nZeroForce=1.5\r\n";

// Binary mode keeps the CRLF ends for exact comparison. A file that cannot be opened gives an
// empty string, which the test without a data directory relies on.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds one loaded library for a scope. Loading does not fail loudly: the caller has to check the
// handle or the symbol it asks for. Functions taken from it must not be called once the object is
// gone.
struct Library {
    explicit Library(const std::string& path) : handle(platform::OpenLibrary(path.c_str())) {}
    ~Library() { platform::CloseLibrary(handle); }
    // The cast is unchecked, so Fn has to match the exported function's real signature.
    template <typename Fn>
    Fn Get(const char* name) const
    {
        return reinterpret_cast<Fn>(platform::FindSymbol(handle, name));
    }
    platform::LibraryHandle handle;
};

std::string Component(const char* file)
{
    return std::string(NIMLA_COMPONENT_DIR) + "/" + file;
}

// Presses the button with that accessible name in the modal window.
std::function<bool()> Press(const QString& name)
{
    // While the window or button is not there yet the step returns false, and Script tries it
    // again on its next tick. The name is captured by value because the step runs after Press has
    // returned.
    return [name] {
        auto* b = Child<QPushButton>(name);
        if (b == nullptr)
            return false;
        b->click();
        return true;
    };
}

// Waits until the status line holds the text; keeps what it showed.
std::function<bool()> StatusShows(const QString& part, QString* seen)
{
    // Each poll overwrites *seen, so after a timeout it still holds the last text for the failure
    // message. The string it points to must outlive the script; the tests keep it in a local that
    // lives past the blocking component call.
    return [part, seen] {
        auto* status = Child<QLabel>(QStringLiteral("状态"));
        if (status == nullptr)
            return false;
        *seen = status->text();
        return seen->contains(part);
    };
}

// Gives each test its own directory, station file and simulator. The two device libraries are
// loaded when the fixture is constructed, before SetUp, and stay loaded until after TearDown, so
// the ports can be closed through them.
class Components : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        // mkdtemp replaces the X's in place, so this has to be a writable array, and dir_ is
        // copied from it only afterwards.
        char pattern[] = "/tmp/nimla-components-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/calib' '" + dir_ + "/bench'").c_str()), 0);
        WriteStation(dir_ + "/calib");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a component reads it.
        std::ofstream(dir_ + "/calib/calib.ini", std::ios::binary) << kCalibIni;
        ::setenv("NIMLA_SYSTEM_DIR", NIMLA_SYSENV_DIR, 1);
        ::setenv("NIMLA_STATION_FILE", (dir_ + "/station.ini").c_str(), 1);
        ::setenv("NIMLA_PORT_MAP", (dir_ + "/bench/ports.ini").c_str(), 1);
        // These port names must agree with the rest of the fixture: OpenDynamometer opens COM6 and
        // COM7, and station.ini names COM6 for the dynamometer and COM5 for the smoke meter.
        ASSERT_TRUE(simulator_.Start(NIMLA_SIMULATOR, dir_ + "/bench",
                                     "--dyno COM6 --inverter COM7 --analyser COM3 --smoke COM5"));
        ASSERT_NE(serial_.handle, nullptr);
        ASSERT_NE(inverter_.handle, nullptr);
    }
    // The ports are closed while the simulator still runs, and the directory goes last because the
    // simulator works in its bench folder. The close calls are made even for tests that never
    // opened a port.
    void TearDown() override
    {
        serial_.Get<VoidFn>("CloseSerial")();
        inverter_.Get<VoidFn>("CloseFreb")();
        simulator_.Stop();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Replaces the whole file, so a test can call it again to change the station. An empty
    // calibDir leaves the key present without a value.
    void WriteStation(const std::string& calibDir)
    {
        std::ofstream(dir_ + "/station.ini")
            << "[SysEnv]\ncalibDataDir=" << calibDir << "\nserialLibPath=" << serialPath_
            << "\ninverterLibPath=" << inverterPath_ << "\nbenchLibPath=" NIMLA_STATION_LIB_DIR "/GasBench.so"
            << "\nsmokeBenchLibPath=" NIMLA_STATION_LIB_DIR "/SmokeBench.so"
            << "\ndynoPortSettings=COM6,9600,NONE,8,1\nsmokeMeterPortSettings=COM5,9600,NONE,8,1\n";
    }

    // What the manager does before ExtShow of a dynamometer function.
    void OpenDynamometer()
    {
        // The settings must be handed over before OpenSerial, which takes no arguments. They match
        // dynoPortSettings in station.ini, though NONE comes last here and third there.
        serial_.Get<SetSerialFn>("SetSerial")("COM6", 9600, 8, 1, "NONE");
        serial_.Get<VoidFn>("OpenSerial")();
        ASSERT_NE(inverter_.Get<OpenFrebFn>("OpenFreb")("COM7"), 0);
    }

    std::string dir_;
    std::string serialPath_ = NIMLA_STATION_LIB_DIR "/DynoSerial.so";
    std::string inverterPath_ = NIMLA_STATION_LIB_DIR "/Inverter.so";
    SimulatorProcess simulator_;
    // Declared after the path strings because members are initialised in that order. station.ini
    // names the same two paths, so the components are pointed at the libraries whose ports the
    // test opens.
    Library serial_{serialPath_};
    Library inverter_{inverterPath_};
};

TEST_F(Components, LossTestMeasuresAtSpeedAndWritesBothFiles)
{
    OpenDynamometer();
    Library brannoc(Component("Brannoc.cal"));
    auto show = brannoc.Get<ExtShowFn>("ExtShow");
    ASSERT_NE(show, nullptr);
    QString status;
    QRect placed;
    // Script only starts a timer and returns. Its steps run inside the event loop of the modal
    // window that show opens, so it must be set up before that blocking call.
    Script({[&] {
                if (Modal() == nullptr)
                    return false;
                placed = Modal()->geometry();
                return true;
            },
            Press(QStringLiteral("测量损耗")), StatusShows(QStringLiteral("损耗已保存"), &status),
            Press(QStringLiteral("完成"))});
    EXPECT_EQ(show(2, kHost), 1);
    EXPECT_TRUE(status.contains(QStringLiteral("km/h"))) << status.toStdString();
    EXPECT_EQ(placed, QRect(100, 80, 640, 420));

    const std::string calib = Slurp(dir_ + "/calib/calib.ini");
    const std::string result = Slurp(dir_ + "/calib/CalibResult.ini");
    // Everything that was there stays byte for byte; the result follows it.
    EXPECT_EQ(calib.rfind(kCalibIni, 0), 0u) << calib;
    // The values are measured, so only their leading digits are checked: "Speed=47." accepts 47.0
    // to 47.9, and "LossPower=0." any value from 0 up to 1.
    for (const std::string* file : {&calib, &result}) {
        EXPECT_NE(file->find("[SUPERLOSEPOWER]"), std::string::npos) << *file;
        EXPECT_NE(file->find("LossPower=0."), std::string::npos) << *file;
        EXPECT_NE(file->find("Speed=47."), std::string::npos) << *file;
    }
    // The rollers were brought back to rest.
    EXPECT_TRUE(testing::WaitForBenchState(dir_ + "/bench", "Rate", "0.0"));
}

TEST_F(Components, RefusedDriveIsShownAndNothingIsWritten)
{
    OpenDynamometer();
    // Sent before the screen opens, so that the measurement is refused with "lift is up".
    ASSERT_EQ(serial_.Get<std::uint8_t (*)(std::uint8_t, std::int32_t, std::int32_t)>("cdm_Sendcdminfo")(0x1E, 0, 0), 1);
    Library brannoc(Component("Brannoc.cal"));
    QString status;
    Script({Press(QStringLiteral("测量损耗")), StatusShows(QStringLiteral("lift is up"), &status),
            Press(QStringLiteral("完成"))});
    EXPECT_EQ(brannoc.Get<ExtShowFn>("ExtShow")(2, kHost), 1);
    EXPECT_TRUE(status.contains(QStringLiteral("变频器拒绝"))) << status.toStdString();
    // Compares the whole file, not just its beginning as the loss test does, so an appended result
    // section would fail here.
    EXPECT_EQ(Slurp(dir_ + "/calib/calib.ini"), kCalibIni);
}

TEST_F(Components, VanishedSimulatorIsShownAndTheScreenStillFinishes)
{
    OpenDynamometer();
    // Killed only once the ports are open, so the failure appears in the screen's own readings and
    // not in OpenDynamometer. No button is pressed to provoke it.
    simulator_.Kill();
    Library brannoc(Component("Brannoc.cal"));
    QString status;
    Script({StatusShows(QStringLiteral("读取设备失败"), &status), Press(QStringLiteral("完成"))});
    EXPECT_EQ(brannoc.Get<ExtShowFn>("ExtShow")(1, kHost), 1);
    EXPECT_TRUE(status.contains(QStringLiteral("COM6"))) << status.toStdString();
}

TEST_F(Components, FunctionsAComponentDoesNotServeShowNothing)
{
    struct Case {
        const char* file;
        std::intptr_t function;
    };
    // No script runs here, so a component that wrongly opened a modal screen would wait for an
    // operator instead of returning 0.
    for (const Case& c : {Case{"Brannoc.cal", 5}, Case{"Brannoc.cal", 0}, Case{"Fyrdel.cal", 1},
                          Case{"Pomvel.cal", 5}, Case{"Quelmir.cal", 9}, Case{"Tirrow.cal", 1},
                          Case{"Skaldor.cal", 12}, Case{"Marrowin.cal", 7}}) {
        Library component(Component(c.file));
        auto show = component.Get<ExtShowFn>("ExtShow");
        ASSERT_NE(show, nullptr) << c.file;
        EXPECT_EQ(show(c.function, kHost), 0) << c.file << " " << c.function;
    }
}

TEST_F(Components, ParamSaveKeepsTheValuesUnderTheOperatorTag)
{
    Library marrowin(Component("Marrowin.cal"));
    auto save = marrowin.Get<ExtParamSaveFn>("ExtParamSave");
    ASSERT_NE(save, nullptr);
    const std::string file = dir_ + "/calib/CalibParam.ini";

    // The tag is terminated; what follows it in the 500 bytes is left over from the path.
    char buffer[500];
    std::memset(buffer, 'Q', sizeof buffer);
    // Copies "D01" with its terminator, so bytes 4 to 499 stay 'Q' and would show up in the file
    // if the tag were read too far.
    std::memcpy(buffer, "D01", 4);
    EXPECT_EQ(save(buffer), 1);
    std::string text = Slurp(file);
    EXPECT_NE(text.find("[D01]"), std::string::npos) << text;
    // The saved key joins section and key of calib.ini: ZeroForce under [TORQUECALIB] becomes
    // TORQUECALIB.ZeroForce.
    EXPECT_NE(text.find("TORQUECALIB.ZeroForce=1.5"), std::string::npos) << text;
    EXPECT_EQ(text.find("QQQ"), std::string::npos);

    // A tag that would open a section of its own stays inside one name; an
    // unterminated buffer is read no further than its 500 bytes.
    std::memcpy(buffer, "X]\r\n[Evil", 10);
    EXPECT_EQ(save(buffer), 1);
    // Now no terminator is left in the buffer. The name is cut to 49 characters, and the brackets
    // in the check below rule out a longer or shorter one.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(save(buffer), 1);
    // Read once after both saves, so the section of the earlier tag must have survived the later
    // save.
    text = Slurp(file);
    EXPECT_EQ(text.find("\n[Evil]"), std::string::npos) << text;
    EXPECT_NE(text.find("[X____Evil]"), std::string::npos) << text;
    EXPECT_NE(text.find("[" + std::string(49, 'Z') + "]"), std::string::npos) << text;
}

TEST_F(Components, ParamSaveWithoutADataDirectoryWritesNothing)
{
    // Overwrites the station file from SetUp before the component is loaded, so no earlier data
    // directory can have been picked up.
    WriteStation("");
    Library marrowin(Component("Marrowin.cal"));
    char buffer[500] = "D01";
    EXPECT_EQ(marrowin.Get<ExtParamSaveFn>("ExtParamSave")(buffer), 0);
    EXPECT_EQ(Slurp(dir_ + "/calib/CalibParam.ini"), "");
}

TEST_F(Components, ToolScreensOpenTheirOwnBenchAndLetItGo)
{
    Library tools(Component("CalibTools.cal"));
    auto print = tools.Get<ExtPrintScreenFn>("ExtPrintScreen");
    ASSERT_NE(print, nullptr);
    const char screenText[] = "演示站";
    // A title it does not know shows nothing.
    EXPECT_EQ(print(reinterpret_cast<std::intptr_t>("未知"), reinterpret_cast<std::intptr_t>(screenText), kHost), 0);

    QString title;
    QString smoke;
    // The label reads "--" until a first value arrives, so the step waits for a real reading.
    // Title and value are copied here because the window is closed by the time print returns.
    Script({[&] {
                auto* k = Child<QLabel>(QStringLiteral("光吸收系数 K"));
                if (k == nullptr || k->text() == QStringLiteral("--"))
                    return false;
                title = Modal()->windowTitle();
                smoke = k->text();
                return true;
            },
            Press(QStringLiteral("完成"))});
    EXPECT_EQ(print(reinterpret_cast<std::intptr_t>("烟度标定"), reinterpret_cast<std::intptr_t>(screenText), kHost), 1);
    EXPECT_EQ(title, QStringLiteral("工具功能 11: 烟度标定"));
    EXPECT_GT(smoke.toDouble(), 0.0);
    // The smoke meter was stopped again when the screen closed.
    Library smokeBench(NIMLA_STATION_LIB_DIR "/SmokeBench.so");
    char values[64];
    EXPECT_EQ(smokeBench.Get<std::int32_t (*)(char*, std::int32_t)>("DBENCHReadValues")(values, sizeof values), 0);
}

}  // namespace
}  // namespace nimla::station
