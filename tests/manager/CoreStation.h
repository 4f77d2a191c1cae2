#pragma once
// A real station for the manager core's tests, with no toolkit and no window:
// a scratch directory holding the component and calibration data
// directories, the station file the SysENV stand-in reads, the recording
// fixture components copied in under the station's names, the recording
// device libraries, and a RecordingView in place of the window. Outside
// libraries and the view write to one call log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/DeviceLibrarySet.h"
#include "manager/ManagerCore.h"
#include "platform/DynamicLibrary.h"
#include "sysenv/SysEnvLibrary.h"
#include "tests/manager/RecordingView.h"
#include "tests/support/TestSupport.h"

namespace nimla::test {

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CoreStation : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testing_support::MakeTempDirectory("nimla-core-");
        ASSERT_FALSE(root.empty());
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

        testing_support::SetEnv("NIMLA_STATION_FILE", stationFile.c_str());
        testing_support::SetEnv("NIMLA_SYSTEM_DIR", NIMLA_STANDIN_SYSENV_DIR);
        testing_support::SetEnv("NIMLA_COMPONENT_CALL_LOG", callLog.c_str());
        testing_support::SetEnv("NIMLA_DEVICE_CALL_LOG", callLog.c_str());
        testing_support::SetEnv("NIMLA_LOGIN_RIGHTS", "2");
        testing_support::UnsetEnv("NIMLA_LOGIN_RESULT");
        testing_support::UnsetEnv("NIMLA_COMPONENT_MODE");
        testing_support::SetEnv("NIMLA_END_FLAG_FILE", (calibDir + "/CalibEnd.flg").c_str());
        view = std::make_unique<RecordingView>(callLog);
    }

    void TearDown() override
    {
        core.reset();
        DeviceLibrarySet::Instance().UnloadAll();
        SysEnvLibrary::Instance().Unload();
        for (platform::LibraryHandle h : held_)
            platform::CloseLibrary(h);
        for (const char* name : {"NIMLA_STATION_FILE", "NIMLA_COMPONENT_CALL_LOG", "NIMLA_DEVICE_CALL_LOG",
                                 "NIMLA_LOGIN_RIGHTS", "NIMLA_LOGIN_RESULT", "NIMLA_COMPONENT_MODE",
                                 "NIMLA_END_FLAG_FILE", "NIMLA_SYSTEM_DIR"})
            testing_support::UnsetEnv(name);
        testing_support::RemoveTree(root);
    }

    void Install(const char* fixture, const std::string& name)
    {
        std::filesystem::copy_file(fixture, componentDir + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The six function components, the data, login and tool components.
    void InstallAll()
    {
        for (const char* name : {"Brannoc.cal", "Fyrdel.cal", "Pomvel.cal", "Skaldor.cal", "Quelmir.cal", "Tirrow.cal"})
            Install(NIMLA_FIXTURE_FUNCTION, name);
        Install(NIMLA_FIXTURE_DATA, "Marrowin.cal");
        Install(NIMLA_FIXTURE_LOGIN, "Login.cal");
        Install(NIMLA_FIXTURE_TOOL, "Tool.cal");
    }

    // Keeps a library of the test's own open: the core's loads then share its
    // instance, so the test can reach the fixture's controls.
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
        text += "[Versions]\n[Texts]\n";
        std::ofstream(stationFile, std::ios::binary) << text;
    }

    // Constructs and initialises the core with these arguments (without
    // position 0). False when the initialisation gave up.
    bool Start(std::vector<std::string> args = {})
    {
        WriteStation();
        args.insert(args.begin(), "/opt/station/NimlaCalibManager");
        core = std::make_unique<ManagerCore>(*view, std::move(args));
        core->SetRecovery(hooks, handoff);
        const bool started = core->InitWindow();
        calls0_ = Calls().size();
        return started;
    }

    std::vector<std::string> Calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadWhole(callLog));
        for (std::string line; std::getline(in, line);) {
            // The fixtures append in text mode: on Windows their lines end in \r\n.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    // The calls since Start returned.
    std::vector<std::string> CallsSinceStart() const
    {
        std::vector<std::string> all = Calls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(calls0_, all.size())),
                                        all.end());
    }

    std::string root, componentDir, calibDir, callLog, stationFile;
    std::map<std::string, std::string> station;
    RecoveryHooks hooks;
    RecoveryHandoff handoff;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<ManagerCore> core;

private:
    std::vector<platform::LibraryHandle> held_;
    std::size_t calls0_ = 0;
};

}  // namespace nimla::test
