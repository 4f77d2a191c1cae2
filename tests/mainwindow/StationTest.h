#pragma once
// A real station for the window's tests: a temporary directory with a
// component directory, a calibration data directory and marker files; the
// station file the SysENV stand-in reads; the recording device libraries and
// components; the message boxes recorded and answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/DeviceLibrarySet.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "platform/DynamicLibrary.h"
#include "sysenv/SysEnvLibrary.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"

namespace nimla::test {

// The application object of the test program.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The toolkit's offscreen screen is 800 x 800; placed starts hold to
        // the desktop, so the tests get a 2560 x 1600 one (room for twice the template).
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform != nullptr && std::string(platform) == "offscreen" && screenDir_.isValid()) {
            const std::string config = screenDir_.path().toStdString() + "/screen.json";
            std::ofstream(config) << R"({"screens": [{"name": "station", "x": 0, "y": 0, "width": 2560,)"
                                     R"( "height": 1600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
            setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        }
        static int argc = 1;
        static char name[] = "nimla_mainwindow_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        ui::InstallFontSubstitutions();
    }
    void TearDown() override { app_.reset(); }

private:
    QTemporaryDir screenDir_;
    std::unique_ptr<QApplication> app_;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Utf8(const char8_t* text)
{
    return std::string(reinterpret_cast<const char*>(text));
}

class StationTest : public ::testing::Test {
protected:
    static constexpr const char* kSharedRootVariable = "NIMLA_TEST_SHARED_ROOT";

    // Runs the death test's child in this test's station (see SetUp).
    void ShareStationWithDeathTestChild()
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv(kSharedRootVariable, root.c_str(), 1);
    }

    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        root = temp_.path().toStdString();
        // The child of a death test (a fresh run of this program) works in its
        // parent's station, so that the parent can read what it left.
        if (const char* parents = std::getenv(kSharedRootVariable)) {
            temp_.remove();
            root = parents;
        }
        componentDir = root + "/components";
        calibDir = root + "/calib";
        std::filesystem::create_directories(componentDir);
        std::filesystem::create_directories(calibDir);
        callLog = root + "/calls.log";
        stationFile = root + "/station.ini";

        station["componentDir"] = componentDir;
        station["calibDataDir"] = calibDir;
        station["serialLibPath"] = NIMLA_FIXTURE_SERIAL;
        station["inverterLibPath"] = NIMLA_FIXTURE_INVERTER;
        station["benchLibPath"] = NIMLA_FIXTURE_BENCH;
        station["smokeBenchLibPath"] = NIMLA_FIXTURE_SMOKE_BENCH;
        station["dynoPortSettings"] = "COM1,9600,NONE,8,1";
        station["inverterPortSettings"] = "COM2,19200,EVEN,7,2";
        station["analyserPortSettings"] = "COM3,9600,NONE,8,1";
        station["flowMeterPortSettings"] = "COM4,9600,NONE,8,1";
        station["benchAuxPortSettings"] = "COM5,4800,NONE,8,1";
        station["smokeMeterPortSettings"] = "COM6,9600,NONE,8,1";
        station["loginComponentPath"] = componentDir + "/Login.cal";
        station["toolComponentPath"] = componentDir + "/Tool.cal";
        station["toolScreenText"] = "screen-text";
        station["managerFilePath"] = "/opt/station/NimlaCalibManager";

        setenv("NIMLA_STATION_FILE", stationFile.c_str(), 1);
        setenv("NIMLA_SYSTEM_DIR", NIMLA_STANDIN_SYSENV_DIR, 1);
        setenv("NIMLA_COMPONENT_CALL_LOG", callLog.c_str(), 1);
        setenv("NIMLA_DEVICE_CALL_LOG", callLog.c_str(), 1);
        setenv("NIMLA_LOGIN_RIGHTS", "2", 1);
        unsetenv("NIMLA_LOGIN_RESULT");
        unsetenv("NIMLA_COMPONENT_MODE");
        setenv("NIMLA_END_FLAG_FILE", (calibDir + "/CalibEnd.flg").c_str(), 1);
        sink_ = std::make_unique<ui::ScopedMessageBoxSink>(&boxes);
    }

    void TearDown() override
    {
        window.reset();
        DeviceLibrarySet::Instance().UnloadAll();
        SysEnvLibrary::Instance().Unload();
        for (platform::LibraryHandle h : held_)
            platform::CloseLibrary(h);
        sink_.reset();
        for (const char* name : {kSharedRootVariable, "NIMLA_STATION_FILE", "NIMLA_COMPONENT_CALL_LOG", "NIMLA_DEVICE_CALL_LOG",
                                 "NIMLA_LOGIN_RIGHTS", "NIMLA_LOGIN_RESULT", "NIMLA_COMPONENT_MODE",
                                 "NIMLA_END_FLAG_FILE"})
            unsetenv(name);
    }

    // Copies a fixture library into the component directory under a name.
    void Install(const char* fixture, const std::string& name)
    {
        std::filesystem::copy_file(fixture, componentDir + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The seven function components, the login and the tool component.
    void InstallAll()
    {
        for (const char* name : {"Brannoc.cal", "Fyrdel.cal", "Pomvel.cal", "Skaldor.cal", "Quelmir.cal", "Tirrow.cal"})
            Install(NIMLA_FIXTURE_FUNCTION, name);
        Install(NIMLA_FIXTURE_DATA, "Marrowin.cal");
        Install(NIMLA_FIXTURE_LOGIN, "Login.cal");
        Install(NIMLA_FIXTURE_TOOL, "Tool.cal");
    }

    // Keeps a library of the test's own open: the window's loads then share
    // its instance, so the test can reach its controls (refusal, hooks).
    platform::LibraryHandle Hold(const std::string& path)
    {
        platform::LibraryHandle h = platform::OpenLibrary(path.c_str());
        EXPECT_NE(h, nullptr) << path;
        held_.push_back(h);
        return h;
    }

    void Refuse(const char* deviceFixture)
    {
        platform::LibraryHandle h = Hold(deviceFixture);
        auto refuse = reinterpret_cast<void (*)(std::int32_t)>(platform::FindSymbol(h, "FixtureSetRefuse"));
        ASSERT_NE(refuse, nullptr);
        refuse(1);
    }

    void WriteStation()
    {
        std::string text = "[SysEnv]\n";
        for (const auto& [key, value] : station)
            text += key + "=" + value + "\n";
        text += "[Versions]\n" + versions + "[Texts]\n" + texts;
        WriteFile(stationFile, text);
    }

    // Constructs and initialises the window with these arguments (without
    // position 0). False when the initialisation gave up.
    bool Start(std::vector<std::string> args = {})
    {
        WriteStation();
        args.insert(args.begin(), "/opt/station/NimlaCalibManager");
        window = std::make_unique<CalibManagerDialog>(std::move(args));
        window->SetRecovery(hooks, handoff);
        const bool started = window->InitWindow();
        calls0_ = Calls().size();
        return started;
    }

    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(callLog));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The calls since Start returned.
    std::vector<std::string> CallsSinceStart() const
    {
        std::vector<std::string> all = Calls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(calls0_, all.size())),
                                        all.end());
    }

    bool Enabled(int button) const { return window->Control(button)->isEnabled(); }

    std::string root, componentDir, calibDir, callLog, stationFile;
    std::map<std::string, std::string> station;
    std::string versions;  // "file=version\n" lines, UTF-8
    std::string texts;     // "key=text\n" lines, UTF-8
    ui::RecordingMessageBoxes boxes;
    RecoveryHooks hooks;        // handed to the window by Start
    RecoveryHandoff handoff;
    std::unique_ptr<CalibManagerDialog> window;

private:
    QTemporaryDir temp_;
    std::unique_ptr<ui::ScopedMessageBoxSink> sink_;
    std::vector<platform::LibraryHandle> held_;
    std::size_t calls0_ = 0;
};

}  // namespace nimla::test
