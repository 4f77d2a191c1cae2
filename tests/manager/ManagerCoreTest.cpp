// The manager core driven through a recording view against the real fixture
// libraries: for each main path, the exact sequence of what the window is
// told and which outside calls are made, in one log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "manager/FaultReport.h"
#include "platform/Files.h"
#include "tests/manager/CoreStation.h"

namespace nimla::test {
namespace {

using Lines = std::vector<std::string>;

// Appends the lists in argument order: the fold over the comma operator runs left to right, so the
// result reads in the order the calls are expected. Each argument is a Lines, taken by value,
// which lets a constant such as kButtonLooks be passed beside temporaries.
template <typename... Parts>
Lines Concat(Parts... parts)
{
    Lines all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// The column locked (or freed) around a launch on a station that has every
// component: the eight function buttons with their own icons, return, and
// lift and stop.
Lines Column(bool enabled)
{
    // Written in the locked state, with each enable line ending in 0. The icon lines are the same
    // for both states, so freeing the column only has to change the enable lines.
    Lines lines{
        "view: enable 1001 0",
        "view: icons 1001 134 135",
        "view: enable 1003 0",
        "view: icons 1003 136 137",
        "view: enable 1004 0",
        "view: icons 1004 140 141",
        "view: enable 1005 0",
        "view: icons 1005 149 150",
        "view: enable 1006 0",
        "view: icons 1006 142 143",
        "view: enable 1007 0",
        "view: icons 1007 151 152",
        "view: enable 1010 0",
        "view: icons 1010 145 146",
        "view: enable 1011 0",
        "view: icons 1011 148 147",
        "view: enable 1015 0",
        "view: enable 1012 0",
        "view: enable 1013 0",
        "view: enable 1018 0",
    };
    // Only the last character changes, which works because the state is a single digit at the end:
    // "view: enable 1001 0" becomes "view: enable 1001 1". The prefix test keeps the icon lines
    // out, since "view: icons 1003 136 137" would otherwise turn into "136 131".
    if (enabled)
        for (std::string& line : lines)
            if (line.rfind("view: enable", 0) == 0)
                line.back() = '1';
    return lines;
}

// The fifteen buttons dressed at every start, before the login.
const Lines kButtonLooks{
    "view: look 1016 [-] [查询校准数据(力矩、滑行、废气、流量)] 160 161",
    "view: look 1018 [-] [测功机紧急停止(紧急情况使用)] 163 162",
    "view: look 1015 [-] [返回] 158 157",
    "view: look 1001 [-] [力矩校准] 134 135",
    "view: look 1003 [-] [损耗测试] 136 137",
    "view: look 1004 [-] [滑行测试] 140 141",
    "view: look 1005 [-] [速度测试] 149 150",
    "view: look 1006 [-] [废气校准] 142 143",
    "view: look 1007 [-] [流量校准] 151 152",
    "view: look 1008 [-] [惯量测试] 138 139",
    "view: look 1010 [-] [烟度校准] 145 146",
    "view: look 1011 [-] [设备预热] 148 147",
    "view: look 1012 [举升器升] [举升器升] 133 132",
    "view: look 1013 [举升器降] [举升器降] 131 130",
    "view: look 1021 [初始化] [初始化] 164 164",
};

using CoreStart = CoreStation;

// The whole log is compared, so an extra, missing or moved call fails as surely as a wrong text.
// The login must run and be stopped before the operator line, because that line is made from what
// the login gave back.
TEST_F(CoreStart, PlainStartLogsInThenDressesTheWindow)
{
    InstallAll();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Calls(), (Concat(Lines{"view: about item [关于 NimlaCalibManager(&A)...]"}, kButtonLooks, Lines{
        "ExtDoModal(rights=-1)",
        "ExtStop()",
        "view: operator [login-op[login-tag]2]",
        "view: dress window",
        "view: identity [NIMLA_CALIB] [NimlaCalibManager]",
        "view: border 1",
        "view: title font 1",
        "view: credits [《标定管理工具》\\n\\n版本 Ver 1.0.0.1 \\n\\n校准数据保存库(Marrowin.dll)版本:\\n\\n\\n\\n本工具说明:\\n本工具主要用于管理所有设备标定组件;\\n\\n]",
        "view: dress title strip",
        "view: title [标定检测工具]",
    })));
    // A copy: the packed record's field is not aligned for a reference.
    const std::int32_t rights = core->LoginUser().rightsLevel;
    // The same level that ends the operator line "login-op[login-tag]2", read this time from the
    // record the core keeps.
    EXPECT_EQ(rights, 2);
    EXPECT_FALSE(core->PlacedStart());
}

// The log differs from the plain start in three ways: a placement and a row of disabled buttons
// come before the looks, no Ext line appears at all, and the window is made topmost after its
// border is set.
TEST_F(CoreStart, PlacedStartTakesItsOperatorFromTheCommandLineAndStaysOnTop)
{
    InstallAll();
    // Arguments two to five come back as "place 40 40 1100 760". The last three, 3, demo and D01,
    // come back as the operator line "demo[D01]3", where the plain start shows the login's answer.
    ASSERT_TRUE(Start({"0", "40", "40", "1100", "760", "3", "demo", "D01"}));
    // No login component is called: the line's main program logged in.
    EXPECT_EQ(Calls(), (Concat(Lines{
        "view: about item [关于 NimlaCalibManager(&A)...]",
        "view: place 40 40 1100 760",
        "view: enable 1001 0",
        "view: enable 1003 0",
        "view: enable 1004 0",
        "view: enable 1005 0",
        "view: enable 1012 0",
        "view: enable 1013 0",
        "view: enable 1018 0",
        "view: enable 1006 0",
        "view: enable 1007 0",
        "view: enable 1008 0",
        "view: enable 1010 0",
        "view: enable 1011 0",
        "view: enable 1016 0",
    }, kButtonLooks, Lines{
        "view: operator [demo[D01]3]",
        "view: dress window",
        "view: identity [NIMLA_CALIB] [NimlaCalibManager]",
        "view: border 1",
        "view: topmost",
        "view: title font 1",
        "view: credits [《标定管理工具》\\n\\n版本 Ver 1.0.0.1 \\n\\n校准数据保存库(Marrowin.dll)版本:\\n\\n\\n\\n本工具说明:\\n本工具主要用于管理所有设备标定组件;\\n\\n]",
        "view: dress title strip",
        "view: title [标定检测工具]",
    })));
    EXPECT_TRUE(core->PlacedStart());
}

TEST_F(CoreStart, PlacementBeyondTheDesktopIsHeldOnIt)
{
    InstallAll();
    // Set before Start, because the placement is worked out and sent to the view during it.
    view->desktop = {0, 0, 1024, 768};
    // On a desktop of 1024 by 768, the width 1100 is cut to 1024 and the left edge goes from 900
    // to 0. The height 760 fits, so it is kept and the top moves from 700 to 768 - 760 = 8.
    ASSERT_TRUE(Start({"0", "900", "700", "1100", "760", "3", "demo", "D01"}));
    const Lines calls = Calls();
    // Stops the test before calls[1] is read from a log that is too short. Entry 0 is the about
    // item, so the placement is entry 1.
    ASSERT_GE(calls.size(), 2u);
    // Too wide: as wide as the desktop; its height fits, so it moves up.
    EXPECT_EQ(calls[1], "view: place 0 8 1024 760");
}

// The refusal comes after the login has been stopped and the looks are set, but before any
// operator line or window dressing. Start returns false, and the core remembers that it closed
// during initialisation.
TEST_F(CoreStart, RightsBelowZeroEndTheWindowBeforeItIsDressed)
{
    InstallAll();
    // Has to be in the environment before Start runs the login. The "rights=-1" in the expected
    // ExtDoModal line is no sign of the refusal, as the plain start logs it too; the message box
    // and the lines that no longer follow are.
    testing_support::SetEnv("NIMLA_LOGIN_RIGHTS", "-1");
    EXPECT_FALSE(Start());
    EXPECT_EQ(Calls(), (Concat(Lines{"view: about item [关于 NimlaCalibManager(&A)...]"}, kButtonLooks, Lines{
        "ExtDoModal(rights=-1)",
        "ExtStop()",
        "view: title font 0",
        "view: box [抱歉,权限限制,无法操作!] [提示] ok icon 1 -> ok",
    })));
    EXPECT_TRUE(core->ClosedDuringInitialisation());
}

// Each kind of launch from its press: the devices its group needs, the column
// locked with the running button marked, the component shown over the host
// area, the column freed, the devices released, the port log.
struct LaunchCase {
    // Also becomes the last part of the test's name through the generator at the end of the
    // instantiation, so it must be unique among the cases and hold only letters, digits and
    // underscores.
    const char* name;
    int button;    // 0: no button starts it, the function is launched directly
    // Handed to LaunchFunction only when button is 0. In the other cases the core finds the
    // function from the button, and the number shows up as the first argument of ExtShow, as in
    // ExtShow(5,...) for button 1006.
    int function;
    // The complete log from the end of the start onwards, compared line by line.
    Lines expected;
};

// Found by GoogleTest through the argument's namespace. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

// Joins the station fixture with the parameter interface, so that TEST_P can use both the
// fixture's helpers and GetParam.
class CoreLaunch : public CoreStation, public ::testing::WithParamInterface<LaunchCase> {};

// One body serves both ways in, by press and by function number, so both are held to the same
// sequence of prepare, show and release.
TEST_P(CoreLaunch, PreparesShowsAndReleasesInOrder)
{
    const LaunchCase& c = GetParam();
    InstallAll();
    ASSERT_TRUE(Start());
    if (c.button != 0)
        core->OnFunctionButton(c.button);
    else
        core->LaunchFunction(c.function);
    EXPECT_EQ(CallsSinceStart(), c.expected);
    // The mark of a running outside call must be gone once the launch is over, also for the cases
    // that only send a command and show no component.
    EXPECT_FALSE(core->OutsideCallRunning());
}

// Devices open before the column is locked and close after it is freed, so no button is live again
// while the component shows. "enable 1001 1" after Column(false) gives the running button back
// with icons 155 155, and Column(true) later restores its own 134 135. ExtShow gets the view's
// host rectangle, 100,60,700,460. Lift and stop leave the column and title alone: they open the
// port, send one command (30, 31 or 29) and close it.
INSTANTIATE_TEST_SUITE_P(Kinds, CoreLaunch, ::testing::Values(
    LaunchCase{"TorqueOpensDynoAndInverterAndSetsTheRate", 1001, 1, Concat(Lines{
            "view: title [静态力标定]",
            "SetSerial(COM1,9600,8,1,NONE)",
            "OpenSerial()",
            "OpenFreb(COM2)",
            "SendFreb(50.00)",
        }, Column(false), Lines{
            "view: enable 1001 1",
            "view: icons 1001 155 155",
            "view: label [NIMLA-力矩校准]",
            "view: status [Ver 4.0]",
            "ExtShow(1,100,60,700,460)",
            "ExtShow returned",
        }, Column(true), Lines{
            "CloseSerial()",
            "CloseFreb()",
            "view: log [\\r\\nCgPort:COM1 BpPort:COM2 ]",
            "view: title [标定检测工具]",
        })},
    LaunchCase{"GasStartsTheAnalyserBench", 1006, 5, Concat(Lines{
            "view: title [废气标定]",
            "BENCHStartStr(COM4,9600,NONE,8,1|COM3,9600,NONE,8,1|COM5,4800,NONE,8,1)",
        }, Column(false), Lines{
            "view: enable 1006 1",
            "view: icons 1006 155 155",
            "view: label [NIMLA-废气校准]",
            "view: status [Ver 4.0]",
            "ExtShow(5,100,60,700,460)",
            "ExtShow returned",
        }, Column(true), Lines{
            "BENCHStop()",
            "view: title [标定检测工具]",
        })},
    LaunchCase{"SmokeStartsTheSmokeBench", 1010, 8, Concat(Lines{
            "view: title [烟度计标定]",
            "DBENCHStartStr(COM6,9600,NONE,8,1|COM-1,9600,8,1,NONE)",
        }, Column(false), Lines{
            "view: enable 1010 1",
            "view: icons 1010 155 155",
            "view: label [NIMLA-烟度校准]",
            "view: status [Ver 4.0]",
            "ExtShow(8,100,60,700,460)",
            "ExtShow returned",
        }, Column(true), Lines{
            "DBENCHStop()",
            "view: title [标定检测工具]",
        })},
    LaunchCase{"WarmUpOpensThePortsAndLogsNothing", 1011, 9, Concat(Lines{
            "view: title [测功机预热]",
            "SetSerial(COM1,9600,8,1,NONE)",
            "OpenSerial()",
            "OpenFreb(COM2)",
        }, Column(false), Lines{
            "view: enable 1011 1",
            "view: icons 1011 155 155",
            "view: label [NIMLA-设备预热]",
            "view: status [Ver 4.0]",
            "ExtShow(9,100,60,700,460)",
            "ExtShow returned",
        }, Column(true), Lines{
            "CloseSerial()",
            "CloseFreb()",
            "view: title [标定检测工具]",
        })},
    LaunchCase{"QueryNeedsNoDevice", 0, 12, Concat(Column(false), Lines{
            "view: enable 1016 1",
            "view: icons 1016 155 155",
            "view: label [NIMLA-校准查询]",
            "view: status [Ver 4.0]",
            "ExtShow(12,100,60,700,460)",
        }, Column(true))},
    LaunchCase{"LiftUpSendsItsCommand", 1012, 10, Concat(Lines{
            "SetSerial(COM1,9600,8,1,NONE)",
            "OpenSerial()",
            "cdm_Sendcdminfo(30,0,0)",
            "CloseSerial()",
        })},
    LaunchCase{"LiftDownSendsItsCommand", 1013, 11, Concat(Lines{
            "SetSerial(COM1,9600,8,1,NONE)",
            "OpenSerial()",
            "cdm_Sendcdminfo(31,0,0)",
            "CloseSerial()",
        })},
    LaunchCase{"StopSendsItsCommand", 1018, 13, Concat(Lines{
            "SetSerial(COM1,9600,8,1,NONE)",
            "OpenSerial()",
            "cdm_Sendcdminfo(29,0,0)",
            "CloseSerial()",
        })}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// The refusal shows after the command was sent, not at the opening of the port. The box comes
// before CloseSerial, so the port stays open until the operator has answered, and the failure path
// still reaches the close.
TEST_F(CoreStart, RefusedLiftIsSaidAndThePortStillCloses)
{
    InstallAll();
    ASSERT_TRUE(Start());
    Refuse(NIMLA_FIXTURE_SERIAL);
    core->OnFunctionButton(1012);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside Lines{...} would otherwise split the macro's arguments.
    EXPECT_EQ(CallsSinceStart(), (Lines{
        "SetSerial(COM1,9600,8,1,NONE)",
        "OpenSerial()",
        "cdm_Sendcdminfo(30,0,0)",
        "view: box [举升器升失败] [CalibManager] ok icon 1 -> ok",
        "CloseSerial()",
    }));
}

// No answer is queued, so the view says OK to both the question and the closing report. The second
// section in the file proves that one section is removed and not the whole file.
TEST_F(CoreStart, ConfirmedInitialiseRemovesOnlyTheLossData)
{
    InstallAll();
    // Binary mode keeps the line ends as written on every platform. The stream is a temporary, so
    // it is flushed and closed at the end of this statement, before the core starts.
    std::ofstream(calibDir + "/calib.ini", std::ios::binary) << "[SUPERLOSEPOWER]\nA=1\n[KEEP]\nB=2\n";
    ASSERT_TRUE(Start());
    core->OnFunctionButton(1021);
    EXPECT_EQ(CallsSinceStart(), (Lines{
        "view: box [1.删除损耗数据\\n\\r] [初始化系统] ok/cancel icon 0 -> ok",
        "view: box [已经进行初始化如下项目\\n\\r\\n\\r1.删除损耗数据\\n\\r] [初始化系统结束] ok icon 0 -> ok",
    }));
    const std::string left = ReadWhole(calibDir + "/calib.ini");
    EXPECT_EQ(left.find("SUPERLOSEPOWER"), std::string::npos) << left;
    EXPECT_NE(left.find("[KEEP]"), std::string::npos) << left;
}

TEST_F(CoreStart, CancelledInitialiseTouchesNothing)
{
    InstallAll();
    const std::string before = "[SUPERLOSEPOWER]\nA=1\n";
    std::ofstream(calibDir + "/calib.ini", std::ios::binary) << before;
    ASSERT_TRUE(Start());
    // Queued before the press, since the view takes its answer at the moment the box is shown and
    // says OK when the queue is empty.
    view->answers.push_back(ManagerView::Answer::Cancel);
    core->OnFunctionButton(1021);
    EXPECT_EQ(CallsSinceStart(), (Lines{
        "view: box [1.删除损耗数据\\n\\r] [初始化系统] ok/cancel icon 0 -> cancel",
    }));
    // Compared as a whole, so even a rewrite that kept the values but changed the layout would
    // fail.
    EXPECT_EQ(ReadWhole(calibDir + "/calib.ini"), before);
}

// The save line logs "flag=absent" and the file is there afterwards, so the end flag is written
// only after the login component has saved. CloseSerial is expected although this run opened no
// port. The modal run ends last, when nothing is left to do.
TEST_F(CoreStart, ConfirmedExitSavesWritesTheEndFlagAndEndsTheRun)
{
    InstallAll();
    ASSERT_TRUE(Start());
    core->OnFunctionButton(1015);
    EXPECT_EQ(CallsSinceStart(), (Lines{
        "view: box [确定要退出标定操作 , 确定(退出),取消] [CalibManager] ok/cancel icon 2 -> ok",
        "ExtParamSave(login-tag,flag=absent)",
        "CloseSerial()",
        "view: title font 0",
        "view: end modal run",
    }));
    EXPECT_NE(ReadWhole(calibDir + "/CalibEnd.flg").find("EndFlag=1"), std::string::npos);
    EXPECT_TRUE(core->Ended());
    EXPECT_TRUE(view->modalRunEnded);
}

TEST_F(CoreStart, CancelledExitKeepsTheWindow)
{
    InstallAll();
    ASSERT_TRUE(Start());
    view->answers.push_back(ManagerView::Answer::Cancel);
    // Goes in by RequestExit instead of button 1015, and the same question appears, so both ways
    // out wait for the operator's consent. After the cancel, neither the flag file nor the end of
    // the run may be seen.
    core->RequestExit();
    EXPECT_EQ(CallsSinceStart(), (Lines{
        "view: box [确定要退出标定操作 , 确定(退出),取消] [CalibManager] ok/cancel icon 2 -> cancel",
    }));
    EXPECT_FALSE(std::filesystem::exists(calibDir + "/CalibEnd.flg"));
    EXPECT_FALSE(core->Ended());
    EXPECT_FALSE(view->modalRunEnded);
}

// What reaches the core while a component shows its screen: the fixture
// calls back from inside ExtShow, as its own event loop would deliver the
// line's tool message and the operator's presses.
ManagerCore* showing = nullptr;
// A plain function, because the fixture's hook is a bare function pointer that can carry no state;
// it reaches the core through showing. The message should be kept for later, while the two presses
// should leave no trace: no exit question from 1015 and no gas launch from 1006.
void WhileShowing()
{
    showing->OnStationMessage(0x46E, 3, 2);
    showing->OnFunctionButton(1015);
    showing->OnFunctionButton(1006);
}

// The request made inside ExtShow is only noted there. Its title and timer start follow the
// launch's last line, and the function itself runs when the timer fires, so two components never
// overlap.
TEST_F(CoreStart, ToolRequestDuringALaunchWaitsForItToReturn)
{
    InstallAll();
    ASSERT_TRUE(Start());
    // Brannoc.cal is the component behind button 1001. A library already loaded in the process is
    // shared by a later load of the same file, so the hook set here is the one the launch meets.
    platform::LibraryHandle brannoc = Hold(componentDir + "/Brannoc.cal");
    auto setHook = reinterpret_cast<void (*)(void (*)())>(platform::FindSymbol(brannoc, "FixtureSetShowHook"));
    ASSERT_NE(setHook, nullptr);
    showing = core.get();
    setHook(&WhileShowing);
    core->OnFunctionButton(1001);
    // Cleared at once, because showing keeps pointing at this test's core after the test has
    // destroyed it, and a later ExtShow must not call through it.
    setHook(nullptr);
    // The presses inside were ignored; the title and the timer came after
    // the launch had set its own title back.
    const Lines launch = Concat(Lines{
            "view: title [静态力标定]",
            "SetSerial(COM1,9600,8,1,NONE)",
            "OpenSerial()",
            "OpenFreb(COM2)",
            "SendFreb(50.00)",
        }, Column(false), Lines{
            "view: enable 1001 1",
            "view: icons 1001 155 155",
            "view: label [NIMLA-力矩校准]",
            "view: status [Ver 4.0]",
            "ExtShow(1,100,60,700,460)",
            "ExtShow returned",
        }, Column(true), Lines{
            "CloseSerial()",
            "CloseFreb()",
            "view: log [\\r\\nCgPort:COM1 BpPort:COM2 ]",
            "view: title [标定检测工具]",
            "view: title [变负荷测试]",
            "view: timer start",
        });
    EXPECT_EQ(CallsSinceStart(), launch);
    EXPECT_TRUE(view->toolTimerRunning);
    // Still pending while the timer runs: the 2 is the last argument of the station message, and
    // it waits for OnToolTimer to take it up.
    EXPECT_EQ(core->PendingToolFunction(), 2);

    // Fired by hand, since the recording view only notes that the timer was started. The print
    // rectangle 100,20,700,460 joins the title rectangle's first two numbers with the host
    // rectangle's last two, so it covers both areas.
    core->OnToolTimer();
    EXPECT_EQ(CallsSinceStart(), (Concat(launch, Lines{
        "ExtUseDB(0)",
        "ExtInit(window,0)",
        "ExtPrintScreen(静态力标定,screen-text,100,20,700,460)",
        "ExtRelease()",
    })));
}

// The core is built here without Start, so its initialisation has not run. A message in that state
// must leave no line in the log and no pending function, which reads as -1.
TEST_F(CoreStart, ToolRequestBeforeInitialisationIsNotTaken)
{
    InstallAll();
    WriteStation();
    core = std::make_unique<ManagerCore>(*view, Lines{"/opt/station/NimlaCalibManager"});
    core->OnStationMessage(0x46E, 3, 2);
    EXPECT_EQ(Calls(), (Lines{}));
    EXPECT_EQ(core->PendingToolFunction(), -1);
}

// A fault below an event loop of the component's own cannot be recovered in place, so the run
// ends. The log then lacks "ExtShow returned" and the freeing of the column, and CloseFreb comes
// before CloseSerial, the reverse of a normal release.
TEST_F(CoreStart, FaultInsideTheComponentsOwnLoopMakesTheBenchSafeAndEndsTheRun)
{
    InstallAll();
    ASSERT_TRUE(Start());
    std::vector<std::string> told;
    hooks.onUnsafeFault = [&](const UnsafeFault& fault, const LoginUserRecord& login) {
        told.push_back(fault.entryPoint + " " + login.operatorTag);
    };
    // Given after Start, so the login has already run normally, and before the press that faults.
    core->SetRecovery(hooks, handoff);
    testing_support::SetEnv("NIMLA_COMPONENT_MODE", "fault");
    // The core asks its call watch whether the outside call ran its own event loop, and the
    // recording view answers with this flag. It alone separates this test from the recovery in
    // place below.
    view->outsideCodeRanItsOwnLoop = true;
    core->OnFunctionButton(1001);
    // The rollers stop before anything else; the report is written before
    // the application is told; the press's handler still sets its title back.
    const Lines fault = Concat(Lines{
            "view: title [静态力标定]",
            "SetSerial(COM1,9600,8,1,NONE)",
            "OpenSerial()",
            "OpenFreb(COM2)",
            "SendFreb(50.00)",
        }, Column(false), Lines{
            "view: enable 1001 1",
            "view: icons 1001 155 155",
            "view: label [NIMLA-力矩校准]",
            "view: status [Ver 4.0]",
            "ExtShow(1,100,60,700,460)",
            "view: timer stop",
            "CloseFreb()",
            "CloseSerial()",
            "view: end modal run",
            "view: title [标定检测工具]",
        });
    EXPECT_EQ(CallsSinceStart(), fault);
    // Exactly one entry: the application is told once, with the entry point that faulted and the
    // operator who was logged in.
    EXPECT_EQ(told, (Lines{"ExtShow login-tag"}));
    EXPECT_TRUE(core->EndedByUnsafeFault());
    const std::string report = ReadWhole(calibDir + "/" + kFaultLogName);
    EXPECT_NE(report.find("ExtShow"), std::string::npos) << report;

    // Nothing reaches any library any more.
    core->OnFunctionButton(1006);
    core->OnStationMessage(0x46E, 3, 2);
    core->RequestExit();
    // The log has not grown by a line: the press, the tool message and the exit request are all
    // dropped, and even the exit question is not asked.
    EXPECT_EQ(CallsSinceStart(), fault);
}

// The same fault as before, but the view's flag keeps its default of false. The core then returns
// from the call, reports a failed load and goes on, and the application's callback stays silent.
TEST_F(CoreStart, FaultAtTheEntryWithNoLoopOfItsOwnIsRecoveredInPlace)
{
    InstallAll();
    ASSERT_TRUE(Start());
    bool told = false;
    hooks.onUnsafeFault = [&](const UnsafeFault&, const LoginUserRecord&) { told = true; };
    core->SetRecovery(hooks, handoff);
    testing_support::SetEnv("NIMLA_COMPONENT_MODE", "fault");
    core->OnFunctionButton(1001);
    EXPECT_FALSE(told);
    EXPECT_FALSE(core->EndedByUnsafeFault());
    EXPECT_FALSE(view->modalRunEnded);
    // Only the lines that matter to recovery are checked: the failure box, and the station's own
    // title as the very last line.
    const Lines calls = CallsSinceStart();
    // The load failure is said and the column freed: the window serves on.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "view: box [测功机库加载失败] [] ok icon 1 -> ok"), calls.end());
    EXPECT_EQ(calls.back(), "view: title [标定检测工具]");
}

// The application hears of every call into a component, its load included,
// before the component runs and after it has returned, a guarded fault's
// return too: what its supervisor names should the process end inside one.
TEST_F(CoreStart, EveryComponentCallIsToldBeforeAndAfter)
{
    InstallAll();
    // Writes to the same log as the view and the fixtures, so the order between all three can be
    // read. The file is opened and closed for each line, which puts it on disk before the
    // component adds its own.
    hooks.onCallEnters = [this](const char* path) { std::ofstream(callLog, std::ios::app) << "app: enters " << path << "\n"; };
    hooks.onCallReturns = [this] { std::ofstream(callLog, std::ios::app) << "app: returns\n"; };
    // Keeps the application's lines and the components' Ext lines and drops the view's and the
    // device libraries', so the pairs can be compared without the rest of the launch.
    const auto told = [this](const Lines& lines) {
        Lines kept;
        for (const std::string& line : lines)
            if (line.rfind("app: ", 0) == 0 || line.rfind("Ext", 0) == 0)
                kept.push_back(line);
        return kept;
    };
    ASSERT_TRUE(Start());
    const std::string login = "app: enters " + componentDir + "/Login.cal";
    // Three pairs for the login: its load, ExtDoModal and ExtStop. The load has no Ext line of its
    // own, so its enter and return stand side by side.
    EXPECT_EQ(told(Calls()), (Lines{login, "app: returns", login, "ExtDoModal(rights=-1)", "app: returns", login,
                                    "ExtStop()", "app: returns"}));

    core->OnFunctionButton(1001);
    // The launcher forms the component's path with the native separator.
    const std::string component = "app: enters " + platform::JoinPath(componentDir, "Brannoc.cal");
    EXPECT_EQ(told(CallsSinceStart()),
              (Lines{component, "app: returns", component, "ExtShow(1,100,60,700,460)", "ExtShow returned",
                     "app: returns"}));

    testing_support::SetEnv("NIMLA_COMPONENT_MODE", "fault");
    view->outsideCodeRanItsOwnLoop = true;
    // The log still holds the first, normal launch. Its length is taken here so that those lines
    // can be cut off below; otherwise the search would find the first launch's ExtShow.
    const std::size_t before = CallsSinceStart().size();
    core->OnFunctionButton(1001);
    Lines faulted = CallsSinceStart();
    faulted.erase(faulted.begin(), faulted.begin() + static_cast<std::ptrdiff_t>(before));
    const auto shown = std::find(faulted.begin(), faulted.end(), "ExtShow(1,100,60,700,460)");
    ASSERT_NE(shown, faulted.end());
    // Keeps the read of the next line inside the list if ExtShow was the last line logged.
    ASSERT_LT(shown + 1, faulted.end());
    // The return must be the very next line after the faulting ExtShow, ahead of the closing of
    // the devices, so that a failure during that clean-up is not put down to the component.
    EXPECT_EQ(*(shown + 1), "app: returns") << "the return came after the bench was made safe, or never";
}

}  // namespace
}  // namespace nimla::test
