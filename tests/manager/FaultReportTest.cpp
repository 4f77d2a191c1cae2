// The fault report line and where it goes: the calibration data directory,
// else the user's state directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "manager/FaultReport.h"

namespace nimla::test {
namespace {

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FaultReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("nimla_fault_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(dir / "calib");
        const char* state = std::getenv("XDG_STATE_HOME");
        if (state != nullptr)
            savedState = state;
        hadState = state != nullptr;
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        fault.libraryPath = "/station/components/校准.cal";
        fault.entryPoint = "ExtShow";
        fault.signal = 11;
        fault.address = 0x1c;
    }
    void TearDown() override
    {
        if (hadState)
            setenv("XDG_STATE_HOME", savedState.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::string savedState;
    bool hadState = false;
    UnsafeFault fault;
};

// Every line: the local time, then the text; the window's text names the
// library, its entry, the signal and the address.
TEST_F(FaultReportTest, OneLineWithTimeLibraryEntrySignalAndAddress)
{
    EXPECT_EQ(FaultReportText(fault), "library=/station/components/校准.cal entry=ExtShow signal=11 address=0x1c");
    const std::string calib = (dir / "calib").string();
    ASSERT_EQ(AppendFaultReport(calib.c_str(), fault), calib + "/CalibManagerFault.log");
    const std::string log = Read(dir / "calib" / "CalibManagerFault.log");
    const std::regex shape("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                           "library=/station/components/校准\\.cal entry=ExtShow signal=11 address=0x1c\n");
    EXPECT_TRUE(std::regex_match(log, shape)) << log;
}

// The supervisor's lines and the window's go to the same file by the same
// rules; a line break inside a text (a path may hold one) cannot start a line
// that looks like a report of its own; the log is the user's alone, as it
// names the station's paths.
TEST_F(FaultReportTest, EveryTextIsOneLineInAPrivateFile)
{
    const std::string calib = (dir / "calib").string();
    fault.libraryPath = "/station/components/two\nlines.cal";
    AppendFaultReport(calib.c_str(), fault);
    AppendFaultLogLine(calib.c_str(), "supervisor: manager (plain start) ended abnormally: signal 6 (SIGABRT)\r\n");
    const std::string log = Read(dir / "calib" / "CalibManagerFault.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find(" library=/station/components/two lines.cal entry=ExtShow"), std::string::npos) << log;
    EXPECT_NE(log.find(" supervisor: manager (plain start) ended abnormally: signal 6 (SIGABRT)  \n"),
              std::string::npos)
        << log;
    struct stat info {};
    ASSERT_EQ(stat((dir / "calib" / "CalibManagerFault.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FaultReportTest, GoesToTheDataDirectoryAndAppends)
{
    const std::string calib = (dir / "calib").string();
    EXPECT_EQ(AppendFaultReport(calib.c_str(), fault), calib + "/CalibManagerFault.log");
    fault.entryPoint = "load";
    AppendFaultReport(calib.c_str(), fault);
    const std::string log = Read(dir / "calib" / "CalibManagerFault.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    EXPECT_NE(log.find(" entry=ExtShow "), std::string::npos);
    EXPECT_NE(log.find(" entry=load "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "state"));
}

TEST_F(FaultReportTest, FallsBackToTheStateDirectory)
{
    // No data directory set, one that is not there, a file where it should
    // be, one that cannot be written.
    const std::string missing = (dir / "no-such-dir").string();
    const std::string notADirectory = (dir / "calib.txt").string();
    std::ofstream(notADirectory) << "x";
    std::filesystem::create_directories(dir / "locked");
    chmod((dir / "locked").c_str(), 0500);
    const bool lockedWorks = access((dir / "locked").c_str(), W_OK) != 0;  // root writes anyway
    const std::string locked = (dir / "locked").string();
    std::vector<const char*> dataDirs{"", missing.c_str(), notADirectory.c_str(), nullptr};
    if (lockedWorks)
        dataDirs.push_back(locked.c_str());
    const std::filesystem::path expected = dir / "state" / "nimla" / "CalibManagerFault.log";
    std::size_t lines = 0;
    for (const char* calibDir : dataDirs) {
        EXPECT_EQ(AppendFaultReport(calibDir, fault), expected.string()) << (calibDir ? calibDir : "(null)");
        ++lines;
    }
    const std::string log = Read(expected);
    EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')), lines);
    struct stat info {};
    ASSERT_EQ(stat((dir / "state" / "nimla").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the state directory is the user's alone";
    chmod((dir / "locked").c_str(), 0700);
}

TEST_F(FaultReportTest, NothingWrittenWhenNeitherPlaceCanBe)
{
    setenv("XDG_STATE_HOME", "relative/not/allowed", 1);
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("HOME");
    EXPECT_EQ(AppendFaultReport("", fault), "");
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace nimla::test
