// A station that names everything in Chinese, as the stations do: the
// system directory, the component and calibration data directories, the
// device libraries, the login and tool components and the marker files. The
// record hands the window GBK paths; the file system here names them in
// UTF-8.
#include <algorithm>
#include <filesystem>

#include "platform/Gbk.h"
#include "platform/Profile.h"
#include "tests/mainwindow/StationTest.h"
#include "ui/IconButton.h"

namespace nimla::test {
namespace {

namespace fs = std::filesystem;

// Runs the start, launch, initialise and exit paths of the window with non-ASCII bytes in its
// station paths. SetUp builds the directory tree under the fixture's root, points the environment
// at it and fills the station map; each test then calls Start before it touches the window. Files
// are written and read back under their UTF-8 names, so a path that was converted wrongly shows up
// as a missing library, a disabled button or an untouched file.
class ChineseStationTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        const std::string line = root + "/" + Utf8(u8"检测线");
        componentDir = line + "/" + Utf8(u8"标定组件");
        calibDir = line + "/" + Utf8(u8"标定数据");
        const std::string devices = line + "/" + Utf8(u8"设备库");
        const std::string system = line + "/" + Utf8(u8"系统");
        for (const std::string& dir : {componentDir, calibDir, devices, system})
            fs::create_directories(dir);
        // copy_file does not create parent directories, so the loop above has to run first. The
        // library keeps its ASCII file name; the directory before it is what is Chinese.
        fs::copy_file(std::string(NIMLA_STANDIN_SYSENV_DIR) + "/SysENV.dll", system + "/SysENV.dll");
        setenv("NIMLA_SYSTEM_DIR", system.c_str(), 1);
        stationFile = line + "/" + Utf8(u8"站点.ini");
        setenv("NIMLA_STATION_FILE", stationFile.c_str(), 1);
        setenv("NIMLA_END_FLAG_FILE", (calibDir + "/CalibEnd.flg").c_str(), 1);

        const struct {
            const char* key;
            const char* fixture;
            const char8_t* name;
        } libraries[] = {{"serialLibPath", NIMLA_FIXTURE_SERIAL, u8"测功机串口.so"},
                         {"inverterLibPath", NIMLA_FIXTURE_INVERTER, u8"变频器.so"},
                         {"benchLibPath", NIMLA_FIXTURE_BENCH, u8"分析仪.so"},
                         {"smokeBenchLibPath", NIMLA_FIXTURE_SMOKE_BENCH, u8"烟度计.so"}};
        for (const auto& l : libraries) {
            // The same map entry serves as the record's path and as the copy target, so the two
            // cannot drift apart.
            station[l.key] = devices + "/" + Utf8(l.name);
            fs::copy_file(l.fixture, station[l.key]);
        }
        station["componentDir"] = componentDir;
        station["calibDataDir"] = calibDir;
        station["loginComponentPath"] = componentDir + "/" + Utf8(u8"密码框.cal");
        station["toolComponentPath"] = componentDir + "/" + Utf8(u8"工具.cal");
        // One file stands behind all seven marker keys, so these tests show that a marker is found
        // but not which key was looked up.
        const std::string marker = line + "/" + Utf8(u8"测功机尾气.mrk");
        WriteFile(marker, "1");
        for (const char* key : {"markerDynoGas", "markerDynoSmokeA", "markerDynoSmokeB", "markerSmoke",
                                "markerDynoGasFlow", "markerDyno", "markerGas"})
            station[key] = marker;

        for (const char* name : {"Brannoc.cal", "Fyrdel.cal", "Pomvel.cal", "Skaldor.cal", "Quelmir.cal", "Tirrow.cal"})
            Install(NIMLA_FIXTURE_FUNCTION, name);
        Install(NIMLA_FIXTURE_DATA, "Marrowin.cal");
        // These two names must match loginComponentPath and toolComponentPath above, or the record
        // points at files that do not exist.
        Install(NIMLA_FIXTURE_LOGIN, Utf8(u8"密码框.cal"));
        Install(NIMLA_FIXTURE_TOOL, Utf8(u8"工具.cal"));
    }

    void ExpectEveryFunctionOffered()
    {
        // 1008 and 1016 are left out because the template makes the first disabled and the second
        // hidden.
        for (int id : {1001, 1003, 1004, 1005, 1006, 1007, 1010, 1011, 1012, 1013, 1018, 1015, 1021})
            EXPECT_TRUE(Enabled(id)) << id;
    }
};

TEST_F(ChineseStationTest, PlainStartLogsInAndOffersEveryFunction)
{
    ASSERT_TRUE(Start());
    // The streamed text is evaluated only when the check fails, so indexing the list is fine while
    // it is empty.
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Requests()[0].text;
    EXPECT_TRUE(SysEnvLibrary::Instance().IsLoaded());
    EXPECT_TRUE(DeviceLibrarySet::Instance().Serial().IsLoaded());
    EXPECT_EQ(window->OperatorLineText(), "login-op[login-tag]2");
    ExpectEveryFunctionOffered();
    // The window holds the record's GBK form of the path.
    EXPECT_EQ(std::string(window->ComponentPath(0)), platform::Utf8ToGbk(componentDir + "/Brannoc.cal"));
}

TEST_F(ChineseStationTest, PlacedStartFindsTheMarkersAndLaunches)
{
    ASSERT_TRUE(Start({"x", "10", "20", "900", "600", "3", "张伟", "检测员"}));
    EXPECT_TRUE(boxes.Requests().empty());
    ExpectEveryFunctionOffered();
    EXPECT_EQ(window->OperatorLineText(), std::string("张伟[检测员]3"));
    window->Button(1001)->click();
    const std::vector<std::string> calls = CallsSinceStart();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front(), "SetSerial(COM1,9600,8,1,NONE)");
    // Searched for rather than indexed, since the number of device calls before it is not fixed
    // here.
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "ExtShow returned") != calls.end());
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ChineseStationTest, InitialiseAndExitLandInTheChineseDirectory)
{
    // Both files carry the SUPERLOSEPOWER section. Initialising drops it: calib.ini keeps its DYNO
    // section, and CalibResult.ini, which held nothing else, ends up empty.
    WriteFile(calibDir + "/calib.ini", "[DYNO]\r\nForce=1\r\n[SUPERLOSEPOWER]\r\nLoss40=1.2\r\n");
    WriteFile(calibDir + "/CalibResult.ini", "[SUPERLOSEPOWER]\nA=1\n");
    ASSERT_TRUE(Start());
    window->Button(1021)->click();
    EXPECT_EQ(ReadFile(calibDir + "/calib.ini"), "[DYNO]\r\nForce=1\r\n");
    EXPECT_EQ(ReadFile(calibDir + "/CalibResult.ini"), "");
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].caption, std::string("初始化系统结束"));

    // A window that was never shown already reports itself invisible, so without this the last
    // check would prove nothing.
    window->show();
    window->Button(1015)->click();
    EXPECT_EQ(ReadFile(calibDir + "/CalibEnd.flg"), "[CalibEnd]\r\nEndFlag=1\r\n");
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace nimla::test
