// What the supervisor and its manager hand each other over their pipes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ManagerHandoff.h"
#include "platform/Process.h"

namespace nimla {
namespace {

// Gives each part of a hand-over recognisable content. The notice must not be empty, or the case
// below that cuts one byte off the end would not cut the notice.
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

// Compares all bytes of the records, those behind a text's terminator and any padding included, so
// a field lost on the way shows up without being named here.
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
    // Only the tag changes, while size and body stay well formed, so the refusal has to come from
    // the tag check.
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
        // The preset text shows that a refused message leaves the caller's notice as it was.
        out.notice = "untouched";
        EXPECT_FALSE(DecodeHandoff(c.bytes, &out)) << c.name;
        EXPECT_EQ("untouched", out.notice) << c.name;
    }
    // Decoding stops at the first unknown tag and does not search for the next message, so the end
    // mark in front counts and the well-formed request behind does not.
    const ManagerReport report = DecodeManagerReport(EncodeEndMark(0) + "junk" + EncodeRestartRequest(Sample()));
    EXPECT_TRUE(report.ended);
    EXPECT_FALSE(report.restart) << "read on past bytes it did not understand";
}

TEST(ManagerHandoff, RecordTextsArriveTerminated)
{
    RecoveryHandoff h = Sample();
    // The whole array is filled, leaving no terminator. The decoder has to put one in the last
    // byte, which costs one character, hence size - 1 below.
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

// The manager's messages arrive in pieces of any size; the call marks say
// which component the window was inside at its end.
TEST(ManagerReportReader, ArrivingInPiecesNamesTheCallThatDidNotReturn)
{
    const std::string component = "/opt/station/components/Brannoc.cal";
    // The login.cal call is closed by its return mark while the Brannoc.cal call stays open, so
    // only the latter may be reported at the end.
    const std::string stream = EncodeServingMark() + EncodeCallMark("/opt/station/login.cal") + EncodeReturnMark() +
                               EncodeCallMark(component);
    // Pieces of 1, 3 and 7 bytes split the messages at different places; the last size feeds
    // everything at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        ManagerReportReader reader;
        for (std::size_t at = 0; at < stream.size(); at += piece)
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
        EXPECT_TRUE(reader.Report().serving) << piece;
        EXPECT_EQ(component, reader.Report().callingLibrary) << piece;
        // Four bytes are enough to close the call. The temporary string lives until the end of
        // this statement, so its data stays valid for Feed.
        reader.Feed(EncodeReturnMark().data(), 4);
        EXPECT_EQ("", reader.Report().callingLibrary) << piece;
    }

    // A day's calls are far more than a pipe holds: nothing of them is kept.
    ManagerReportReader busy;
    const std::string one = EncodeCallMark(component) + EncodeReturnMark();
    for (int i = 0; i < 20000; ++i)
        busy.Feed(one.data(), one.size());
    const std::string end = EncodeEndMark(0);
    busy.Feed(end.data(), end.size());
    EXPECT_TRUE(busy.Report().ended);
    EXPECT_EQ("", busy.Report().callingLibrary);

    std::string oversized = EncodeCallMark(component);
    oversized[4] = '\xFF';
    oversized[5] = '\xFF';
    const ManagerReport refused = DecodeManagerReport(oversized + EncodeEndMark(0));
    EXPECT_FALSE(refused.ended) << "read on past a call mark longer than any path";
    // For a path one byte over the limit the encoder writes nothing at all, not a shortened path.
    EXPECT_EQ("", EncodeCallMark(std::string(kMaxCallPathSize + 1, 'a')));
}

// The supervisor's wait reads the window's marks as they come: a window that
// writes far more than a pipe holds is never held up, and what it wrote
// last counts.
TEST(ManagerReportReader, TheWaitDrainsAPipeThatWouldFill)
{
    platform::Handle readEnd = platform::kNoHandle, writeEnd = platform::kNoHandle;
    ASSERT_TRUE(platform::MakePipe(readEnd, writeEnd));
    const std::string one = EncodeCallMark("/opt/station/components/Brannoc.cal") + EncodeReturnMark();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Once the pipe is full, a write has to wait for the parent to read. A parent that only
        // waited for the exit would then wait forever, and so would the child.
        for (int i = 0; i < 20000; ++i)  // about 1 MB, sixteen pipes' worth
            platform::WriteAll(writeEnd, one.data(), one.size());
        const std::string last = EncodeCallMark("/opt/station/components/Fyrdel.cal");
        platform::WriteAll(writeEnd, last.data(), last.size());
        // _exit skips the exit handlers and stream buffers that fork copied from the test program;
        // 7 is the status checked below.
        _exit(7);
    }
    // The parent's copy has to go, since the read end reports end of file only when no write end
    // is open.
    platform::ClosePipeEnd(writeEnd);
    ManagerReportReader reader;
    std::size_t bytes = 0;
    const platform::ProcessEnd end =
        platform::WaitForProcess(child, readEnd, [&](const char* data, std::size_t size) {
            bytes += size;
            reader.Feed(data, size);
        });
    platform::ClosePipeEnd(readEnd);
    ASSERT_TRUE(end.started);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(7, end.status);
    // The last mark is an 8-byte header plus its 34-character path, 42 bytes in all. The exact
    // total shows that nothing was lost or delivered twice.
    EXPECT_EQ(20000 * one.size() + 8 + std::strlen("/opt/station/components/Fyrdel.cal"), bytes);
    EXPECT_EQ("/opt/station/components/Fyrdel.cal", reader.Report().callingLibrary);
}

TEST(ManagerHandoff, AbnormalEndNoticeNamesTheComponentFile)
{
    EXPECT_EQ("标定管理工具在组件 Brannoc.cal 中异常结束(SIGABRT),已重新启动。",
              AbnormalEndNotice("SIGABRT", "/opt/station/components/Brannoc.cal"));
    // An empty path selects the wording without a component.
    EXPECT_EQ("标定管理工具异常结束(退出码 0),已重新启动。", AbnormalEndNotice("退出码 0", ""));
    // A double-byte character whose trail byte is the backslash (0x81 0x5C) splits no name.
    const struct {
        const char* path;
        const char* name;
    } names[] = {
        {"C:\\station\\Brannoc.cal", "Brannoc.cal"},
        {"/opt/a/b\\c.cal", "c.cal"},
        {"/opt/\x81\x5C.cal", "\x81\x5C.cal"},
        {"Brannoc.cal", "Brannoc.cal"},
        {"/opt/", ""},
    };
    // Both kinds of slash separate, and the last one wins. In the double-byte case a plain search
    // for the last backslash would give ".cal", so a trail byte has to be passed over together
    // with its lead byte.
    for (const auto& n : names)
        EXPECT_EQ(n.name, LibraryFileName(n.path)) << n.path;
}

}  // namespace
}  // namespace nimla
