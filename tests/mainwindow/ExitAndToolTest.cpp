// Tool screens, the tool message and its timer, and the exit sequence.
#include <sys/stat.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/Profile.h"
#include "tests/mainwindow/StationTest.h"
#include "ui/IconButton.h"
#include "ui/MyBitmapStatic.h"
#include "ui/ScrollingCredits.h"

namespace nimla::test {
namespace {

// Drives the window through RunToolFunction, OnStationMessage and button 1015, and judges it by
// the calls the fixtures log, the boxes it asks for and the flag file. A tool function is reached
// either directly or by message 0x46E, which records a number and leaves the component calls to a
// timer, so those tests must run the event loop before they read the log. The exit tests follow
// the order of question, parameter save, closing of the serial line and end flag. Both fixtures
// install every component in SetUp; a test that needs one absent removes it before Start.
class ToolTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
    }

    // The rectangle as the tool fixture logs it: left, top, right, bottom in screen pixels. The
    // top comes from the title strip and the other edges from the host area, with right and bottom
    // as position plus size. A host area at 180,50 of 660 x 500 under a strip at y 3 gives
    // "180,3,840,550".
    std::string Rect() const
    {
        const QPoint host = window->HostArea()->mapToGlobal(QPoint(0, 0));
        const QPoint title = window->TitleStrip()->mapToGlobal(QPoint(0, 0));
        return std::to_string(host.x()) + "," + std::to_string(title.y()) + "," +
               std::to_string(host.x() + window->HostArea()->width()) + "," +
               std::to_string(host.y() + window->HostArea()->height());
    }

    // Lets timer 1 fire.
    void RunPendingTimer()
    {
        QElapsedTimer clock;
        clock.start();
        // Gives up after two seconds without failing by itself; the caller's check of the call log
        // then reports the timer that never ran.
        while (window->ToolTimerActive() && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(ToolTest, NumberedScreenCoversTitleStripAndHostArea)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(window->RunToolFunction(2));
    const std::vector<std::string> expected{
        "ExtUseDB(0)", "ExtInit(window,0)", std::string("ExtPrintScreen(静态力标定,screen-text,") + Rect() + ")",
        "ExtRelease()"};
    EXPECT_EQ(CallsSinceStart(), expected);
    // Without this the rectangle could match while the strip lay level with the host area and
    // added nothing to it.
    EXPECT_LT(window->TitleStrip()->mapToGlobal(QPoint(0, 0)).y(), window->HostArea()->mapToGlobal(QPoint(0, 0)).y());
}

TEST_F(ToolTest, NumbersBeyondTwelveShowNoScreen)
{
    ASSERT_TRUE(Start());
    for (int n : {13, 17, -1}) {
        // Removing the log drops the start's calls and those of the previous number, so Calls()
        // returns this round alone.
        std::filesystem::remove(callLog);
        // The result stays true although no screen is printed, so it cannot be read as a sign that
        // one was shown.
        EXPECT_TRUE(window->RunToolFunction(n));
        EXPECT_EQ(Calls(), std::vector<std::string>({"ExtUseDB(0)", "ExtInit(window,0)", "ExtRelease()"})) << n;
    }
}

TEST_F(ToolTest, AMissingToolComponentCallsNothing)
{
    std::filesystem::remove(componentDir + "/Tool.cal");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(window->RunToolFunction(1));
    EXPECT_TRUE(CallsSinceStart().empty());
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(ToolTest, TitleOnlyMessageStartsNothing)
{
    ASSERT_TRUE(Start());
    // The start already sets the title expected below; a different text first proves that the
    // message changed it.
    window->TitleStrip()->SetText("x");
    window->OnStationMessage(0x46E, 100, 0);
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("标定检测工具"));
    EXPECT_FALSE(window->ToolTimerActive());
    EXPECT_EQ(window->PendingToolFunction(), -1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(CallsSinceStart().empty());
}

TEST_F(ToolTest, MessageRunsTheToolFunctionFromTheTimer)
{
    ASSERT_TRUE(Start());
    // The second argument picks the title and the third the tool function, independently of each
    // other: 2 sets this title, 5 prints the response time screen.
    window->OnStationMessage(0x46E, 2, 5);
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("恒负荷法惯量测试"));
    EXPECT_TRUE(window->ToolTimerActive());
    EXPECT_TRUE(CallsSinceStart().empty());  // the handler only records the request
    RunPendingTimer();
    EXPECT_EQ(CallsSinceStart(),
              std::vector<std::string>({"ExtUseDB(0)", "ExtInit(window,0)",
                                        std::string("ExtPrintScreen(响应时间,screen-text,") + Rect() + ")",
                                        "ExtRelease()"}));
    // The number is kept after the run, so ToolTimerActive tells whether a run is due and
    // PendingToolFunction does not.
    EXPECT_EQ(window->PendingToolFunction(), 5);
}

TEST_F(ToolTest, OnlyTheLastPendingRequestRuns)
{
    ASSERT_TRUE(Start());
    window->OnStationMessage(0x46E, 1, 3);
    window->OnStationMessage(0x46E, 3, 12);
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("变负荷测试"));
    RunPendingTimer();
    const std::vector<std::string> calls = CallsSinceStart();
    // Four calls are one run; had both requests been served there would be eight. The screen is at
    // index 2, after ExtUseDB and ExtInit.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2], std::string("ExtPrintScreen(流量计标定,screen-text,") + Rect() + ")");
}

TEST_F(ToolTest, AnOutOfRangeRequestTurnsAPendingOneIntoNoScreen)
{
    ASSERT_TRUE(Start());
    window->OnStationMessage(0x46E, 1, 3);
    // 18 is out of range, so the number falls to -1, but the timer started by the first message is
    // left running. The run still opens and releases the component and prints nothing in between.
    window->OnStationMessage(0x46E, 7, 18);
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("恒扭矩法惯量测试"));  // 7: unchanged
    EXPECT_EQ(window->PendingToolFunction(), -1);
    EXPECT_TRUE(window->ToolTimerActive());
    RunPendingTimer();
    EXPECT_EQ(CallsSinceStart(), std::vector<std::string>({"ExtUseDB(0)", "ExtInit(window,0)", "ExtRelease()"}));
}

TEST_F(ToolTest, OtherMessagesAndNoPendingRequestDoNothing)
{
    ASSERT_TRUE(Start());
    // A foreign message number, a function of 0 and an out-of-range 18 with no timer running: none
    // of them may start one.
    window->OnStationMessage(0x46F, 1, 3);
    window->OnStationMessage(0x46E, 1, 0);
    window->OnStationMessage(0x46E, 1, 18);
    EXPECT_FALSE(window->ToolTimerActive());
    QCoreApplication::processEvents();
    EXPECT_TRUE(CallsSinceStart().empty());
}

class ExitTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
    }
    std::string Flag() const { return calibDir + "/CalibEnd.flg"; }
    std::string EndFlag() const
    {
        char value[16] = {};
        // The default is an empty text, so a missing file, section or key reads differently from
        // the "1" of a finished exit.
        platform::ReadProfileString("CalibEnd", "EndFlag", "", value, sizeof value, Flag().c_str());
        return value;
    }
};

TEST_F(ExitTest, CancelChangesNothing)
{
    ASSERT_TRUE(Start());
    window->show();
    // The answer goes to the next box. Where a test queues none, as in the confirmed exits below,
    // the question counts as accepted.
    boxes.QueueAnswer(ui::MessageAnswer::Cancel);
    window->Button(1015)->click();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    const ui::MessageBoxRequest& ask = boxes.Requests()[0];
    EXPECT_EQ(ask.text, std::string("确定要退出标定操作 , 确定(退出),取消"));
    EXPECT_EQ(ask.caption, "CalibManager");
    EXPECT_EQ(ask.buttons, ui::MessageButtons::OkCancel);
    EXPECT_EQ(ask.icon, ui::MessageIcon::Question);
    EXPECT_FALSE(std::filesystem::exists(Flag()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(SysEnvLibrary::Instance().IsLoaded());
    EXPECT_TRUE(DeviceLibrarySet::Instance().Serial().IsLoaded());
    EXPECT_TRUE(CallsSinceStart().empty());
}

TEST_F(ExitTest, ConfirmedWithoutTheDataComponentWritesTheFlag)
{
    std::filesystem::remove(componentDir + "/Marrowin.cal");
    ASSERT_TRUE(Start());
    window->show();
    window->Button(1015)->click();
    EXPECT_EQ(EndFlag(), "1");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(SysEnvLibrary::Instance().IsLoaded());
    EXPECT_FALSE(DeviceLibrarySet::Instance().Serial().IsLoaded());
    // With the data component gone there is no parameter save in the log, and the serial line is
    // closed all the same.
    EXPECT_EQ(CallsSinceStart(), std::vector<std::string>({"CloseSerial()"}));
}

// The line waits for the flag: a flag that cannot be written is said,
// naming the file, and the window still ends.
TEST_F(ExitTest, AFlagThatCannotBeWrittenIsSaid)
{
    // The data component fixture reads the flag file itself; it is not what
    // is tried here.
    std::filesystem::remove(componentDir + "/Marrowin.cal");
    for (const char* place : {"read-only directory", "fifo", "directory"}) {
        SCOPED_TRACE(place);
        ASSERT_TRUE(Start());
        // Drops any box of the start, so that index 0 below is the exit question and index 1 the
        // complaint about the flag.
        boxes.Clear();
        const std::string how = place;
        if (how == "fifo")
            ASSERT_EQ(::mkfifo(Flag().c_str(), 0644), 0);
        else if (how == "directory")
            std::filesystem::create_directory(Flag());
        else
            std::filesystem::permissions(calibDir, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
        window->show();
        window->Button(1015)->click();
        // Write access comes back before the first ASSERT, because an ASSERT leaves the test and
        // the directory could then not be emptied.
        std::filesystem::permissions(calibDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        ASSERT_EQ(boxes.Requests().size(), 2u);
        const ui::MessageBoxRequest& said = boxes.Requests()[1];
        EXPECT_EQ(said.caption, "CalibManager");
        EXPECT_EQ(said.icon, ui::MessageIcon::Exclamation);
        EXPECT_NE(said.text.find(Flag()), std::string::npos) << said.text;
        EXPECT_EQ(EndFlag(), "");
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(SysEnvLibrary::Instance().IsLoaded());
        // A leftover FIFO or directory would make the next round fail on its own set-up. Removing
        // a path that does not exist, as after the read-only round, is no error.
        std::filesystem::remove(Flag());
        window.reset();
    }
}

// The name becomes the suffix of the generated test. A null mode leaves the component's behaviour
// alone; otherwise it is the value for NIMLA_COMPONENT_MODE.
struct SaveCase {
    const char* name;
    const char* mode;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class ParameterSave : public ExitTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(ParameterSave, SeesTheTagBeforeTheFlagAndNeverCostsTheFlag)
{
    ASSERT_TRUE(Start({"x", "0", "0", "800", "600", "4", "op", "检测员T01"}));
    // Set after Start, so that the login and the other calls of the start run normally and the
    // failure hits the parameter save.
    if (GetParam().mode != nullptr)
        setenv("NIMLA_COMPONENT_MODE", GetParam().mode, 1);
    window->show();
    window->Button(1015)->click();
    const std::vector<std::string> calls = CallsSinceStart();
    ASSERT_GE(calls.size(), 2u);
    // The fixture looks for the flag file while it saves, and "absent" proves that the save comes
    // before the flag is written. The tag is the last command line argument.
    EXPECT_EQ(calls[0], std::string("ExtParamSave(检测员T01,flag=absent)"));
    EXPECT_EQ(calls[1], "CloseSerial()");
    EXPECT_EQ(EndFlag(), "1");
    EXPECT_FALSE(SysEnvLibrary::Instance().IsLoaded());
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Exit, ParameterSave,
                         ::testing::Values(SaveCase{"Returns", nullptr}, SaveCase{"Throws", "throw"},
                                           SaveCase{"Faults", "fault"}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(ExitTest, ACloseRequestAsksOnce)
{
    ASSERT_TRUE(Start());
    window->show();
    boxes.QueueAnswer(ui::MessageAnswer::Cancel);
    // close() returns false when the window refuses the close event. One queued answer covers this
    // attempt; the second one below is accepted.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(EndFlag(), "1");
}

TEST_F(ExitTest, ButtonWithoutActionDoesNothing)
{
    ASSERT_TRUE(Start());
    // Qt ignores click() on a disabled button, so the button is enabled first to make sure the
    // click really arrives.
    window->Control(1016)->setEnabled(true);
    window->Button(1016)->click();
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_TRUE(CallsSinceStart().empty());
}

}  // namespace
}  // namespace nimla::test
