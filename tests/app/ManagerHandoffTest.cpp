// What the supervisor and its manager hand each other over their pipes, and
// where the fault report goes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/FaultLog.h"
#include "app/ManagerHandoff.h"

namespace nimla {
namespace {

RecoveryHandoff Sample()
{
    RecoveryHandoff h;
    h.keepLogin = true;
    std::strcpy(h.login.operatorName, "操作员");
    std::strcpy(h.login.operatorTag, "T01");
    h.login.rightsLevel = 3;
    h.notice = "组件 Brannoc.cal 出错";
    return h;
}

bool SameRecord(const LoginUserRecord& a, const LoginUserRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ManagerHandoff, WholeMessagesReadBack)
{
    const RecoveryHandoff h = Sample();
    RecoveryHandoff back;
    ASSERT_TRUE(DecodeHandoff(EncodeHandoff(h), &back));
    EXPECT_TRUE(back.keepLogin);
    EXPECT_TRUE(SameRecord(h.login, back.login));
    EXPECT_EQ(h.notice, back.notice);

    const ManagerReport restart = DecodeManagerReport(EncodeRestartRequest(h));
    EXPECT_TRUE(restart.restart);
    EXPECT_FALSE(restart.ended);
    EXPECT_TRUE(SameRecord(h.login, restart.handoff.login));
    EXPECT_EQ(h.notice, restart.handoff.notice);

    const ManagerReport end = DecodeManagerReport(EncodeServingMark() + EncodeEndMark(0));
    EXPECT_TRUE(end.serving);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(0, end.status);
    EXPECT_FALSE(DecodeManagerReport(std::string()).ended) << "nothing written is no end mark";
    EXPECT_FALSE(DecodeManagerReport(EncodeEndMark(0)).serving);
}

// Cut, foreign or oversized bytes are never taken for a hand-over, and what
// a manager wrote before such bytes still counts.
TEST(ManagerHandoff, DamagedMessagesAreRefused)
{
    const std::string whole = EncodeHandoff(Sample());
    std::string oversized = whole;
    oversized[5] = '\xFF';  // notice size far beyond the limit
    std::string restartTag = whole;
    restartTag[1] = 'R';
    restartTag[2] = 'S';
    restartTag[3] = 'T';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"tag only", whole.substr(0, 4)},
        {"cut in the record", whole.substr(0, 300)},
        {"cut in the notice", whole.substr(0, whole.size() - 1)},
        {"trailing bytes", whole + "x"},
        {"oversized notice", oversized},
        {"a restart request", restartTag},
    };
    for (const auto& c : cases) {
        RecoveryHandoff out;
        out.notice = "untouched";
        EXPECT_FALSE(DecodeHandoff(c.bytes, &out)) << c.name;
        EXPECT_EQ("untouched", out.notice) << c.name;
    }
    const ManagerReport report = DecodeManagerReport(EncodeEndMark(0) + "junk" + EncodeRestartRequest(Sample()));
    EXPECT_TRUE(report.ended);
    EXPECT_FALSE(report.restart) << "read on past bytes it did not understand";
}

TEST(ManagerHandoff, RecordTextsArriveTerminated)
{
    RecoveryHandoff h = Sample();
    std::memset(h.login.operatorName, 'A', sizeof h.login.operatorName);
    std::memset(h.login.fifthText, 'B', sizeof h.login.fifthText);
    RecoveryHandoff back;
    ASSERT_TRUE(DecodeHandoff(EncodeHandoff(h), &back));
    EXPECT_EQ(sizeof back.login.operatorName - 1, std::strlen(back.login.operatorName));
    EXPECT_EQ(sizeof back.login.fifthText - 1, std::strlen(back.login.fifthText));
}

TEST(ManagerHandoff, NoticeNamesTheLibraryFile)
{
    UnsafeFault fault;
    fault.libraryPath = "/opt/station/components/Brannoc.cal";
    fault.entryPoint = "ExtShow";
    fault.signal = 11;
    EXPECT_EQ("组件 Brannoc.cal 在 ExtShow 中出错(SIGSEGV),标定管理工具已重新启动。", UnsafeFaultNotice(fault));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The data directory when it takes the line; else the state directory.
TEST(FaultLog, DataDirectoryFirstThenStateDirectory)
{
    char base[] = "/tmp/nimla-faultlog-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(base));
    const std::string dir = base;
    const std::string data = dir + "/calib";
    // A data directory that cannot take the file, whoever runs the test.
    const std::string notADirectory = dir + "/calib.txt";
    const std::string missing = dir + "/gone";
    ASSERT_EQ(0, mkdir(data.c_str(), 0700));
    std::ofstream(notADirectory) << "x";
    setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    const std::string stateLog = dir + "/state/nimla/CalibManagerFault.log";

    EXPECT_EQ(data + "/CalibManagerFault.log", AppendFaultReport(data.c_str(), "one"));
    EXPECT_EQ(data + "/CalibManagerFault.log", AppendFaultReport(data.c_str(), "two"));
    EXPECT_EQ("one\ntwo\n", ReadFile(data + "/CalibManagerFault.log"));

    EXPECT_EQ(stateLog, AppendFaultReport(notADirectory.c_str(), "three"));
    EXPECT_EQ(stateLog, AppendFaultReport(missing.c_str(), "four"));
    EXPECT_EQ(stateLog, AppendFaultReport("", "five"));
    EXPECT_EQ(stateLog, AppendFaultReport(nullptr, "six"));
    EXPECT_EQ("three\nfour\nfive\nsix\n", ReadFile(stateLog));
    struct stat st{};
    ASSERT_EQ(0, stat((dir + "/state/nimla").c_str(), &st));
    EXPECT_EQ(0u, st.st_mode & 077) << "the state directory is private";
    unsetenv("XDG_STATE_HOME");
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
}  // namespace nimla
