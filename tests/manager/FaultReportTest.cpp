// The fault report line and where it goes: the calibration data directory,
// else the user's state directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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

TEST_F(FaultReportTest, OneLineWithTimeLibraryEntrySignalAndAddress)
{
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 4;
    when.tm_mday = 4;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    EXPECT_EQ(FaultReportLine(fault, when),
              "2026-05-04 07:08:09 library=/station/components/校准.cal entry=ExtShow signal=11 address=0x1c\n");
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
    // No data directory set, one that is not there, one that cannot be written.
    const std::string missing = (dir / "no-such-dir").string();
    std::filesystem::create_directories(dir / "locked");
    chmod((dir / "locked").c_str(), 0500);
    const bool lockedWorks = access((dir / "locked").c_str(), W_OK) != 0;  // root writes anyway
    const std::string locked = (dir / "locked").string();
    std::vector<const char*> dataDirs{"", missing.c_str(), nullptr};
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
