// Launching calibration functions and the bench actions against recording
// device libraries and components.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QPlainTextEdit>

#include <algorithm>

#include "manager/ManagerVersion.h"
#include "platform/Profile.h"
#include "tests/mainwindow/StationTest.h"
#include "ui/IconButton.h"
#include "ui/MyBitmapStatic.h"
#include "ui/ScrollingCredits.h"
#include "ui/Text.h"

namespace nimla::test {
namespace {

// What the window looked like while the component's screen was up.
struct WhileShowing {
    // Not owned: points at the dialog held by the fixture. It stays null until InstallHook() sets
    // it, and the hook dereferences it without a check.
    CalibManagerDialog* window = nullptr;
    // Ids in the order NoteWhileShowing() probes them, which is ascending, so a test can compare
    // against a plain sorted list.
    std::vector<int> enabled;
    std::string title;
    // Clicks on 1001 that the hook sends from inside the running component. Zero makes the hook a
    // pure observer.
    int extraPresses = 0;
};
// Global because the hook is a plain function pointer with no context argument, so there is no
// other way to hand it the window or get results back.
WhileShowing gShowing;

// Runs inside the button's click(), called by the component fixture. The snapshot is taken before
// the extra presses, so it describes the launch itself and not the effect of those presses.
void NoteWhileShowing()
{
    // The hook may run more than once in a test. Clearing keeps the last showing instead of adding
    // ids up.
    gShowing.enabled.clear();
    for (int id : {1001, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012, 1013, 1015, 1018, 1021})
        if (gShowing.window->Control(id)->isEnabled())
            gShowing.enabled.push_back(id);
    gShowing.title = gShowing.window->TitleStrip()->Text();
    // The running function's button is still enabled: an operator may press it.
    for (int i = 0; i < gShowing.extraPresses; ++i)
        gShowing.window->Button(1001)->click();
}

// Base for the launch tests. Each one adjusts station data or files, calls Start(), clicks a
// button, then compares the recorded library calls, message boxes and window texts. Settings in
// station are changed before Start() throughout.
class LaunchTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
        // Drops the previous test's window pointer, which would otherwise dangle, along with its
        // snapshot and press count.
        gShowing = WhileShowing{};
    }

    // Call after Start(), because it takes window.get(), and before the click that launches the
    // component. The ASSERT leaves only this helper: if the symbol is missing, the calling test
    // carries on with gShowing.window still null.
    void InstallHook(const std::string& component)
    {
        // The path is where the component was installed, so the hook is set in the same library
        // that the button launches. A hook set in another copy would not be called.
        platform::LibraryHandle h = Hold(componentDir + "/" + component);
        // The symbol comes back untyped and the cast supplies its signature, so the compiler
        // cannot notice if the fixture's function changes its parameters.
        auto set = reinterpret_cast<void (*)(void (*)())>(platform::FindSymbol(h, "FixtureSetShowHook"));
        ASSERT_NE(set, nullptr);
        set(&NoteWhileShowing);
        gShowing.window = window.get();
    }

    // One device message in the manager's caption, or none.
    void ExpectDeviceBox(const char* text) const
    {
        // Null means that no box may have appeared. Returning here also keeps the indexing below
        // away from an empty list.
        if (text == nullptr) {
            EXPECT_TRUE(boxes.Requests().empty());
            return;
        }
        // ASSERT rather than EXPECT, since the next lines index element 0. It ends only this
        // helper, not the test that called it.
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text, std::string(text));
        EXPECT_EQ(boxes.Requests()[0].caption, "CalibManager");
    }

    // Builds the line the component fixture records for a launch: function number, then left, top,
    // right and bottom of the host area on screen. With the area at (100,50) and 800 by 600 in
    // size, function 1 gives "ExtShow(1,100,50,900,650)". It reads the live geometry, so it needs
    // a started window that has not moved since the launch.
    std::string ExtShowLine(int function) const
    {
        // Only left and top are filled in. Right and bottom stay 0 here and are computed from
        // width and height in the text below.
        const ComponentRect r = {window->HostArea()->mapToGlobal(QPoint(0, 0)).x(),
                                 window->HostArea()->mapToGlobal(QPoint(0, 0)).y(), 0, 0};
        return "ExtShow(" + std::to_string(function) + "," + std::to_string(r.left) + "," + std::to_string(r.top) +
               "," + std::to_string(r.left + window->HostArea()->width()) + "," +
               std::to_string(r.top + window->HostArea()->height()) + ")";
    }
};

// A refused inverter does not stop the launch: the rate is still sent, the component still runs
// and both ports are closed. Contrast a serial port that fails to open, which ends the launch
// early.
TEST_F(LaunchTest, TorqueCalibrationWithARefusedInverter)
{
    versions = "NimlaCalibManager=1.0.2.0\nBrannoc.cal=2.0.1.0\n";
    ASSERT_TRUE(Start());
    InstallHook("Brannoc.cal");
    Refuse(NIMLA_FIXTURE_INVERTER);
    window->Button(1001)->click();

    const std::vector<std::string> expected{
        "SetSerial(COM1,9600,8,1,NONE)", "OpenSerial()", "OpenFreb(COM2)", "SendFreb(50.00)",
        ExtShowLine(1), "ExtShow returned", "CloseSerial()", "CloseFreb()",
    };
    EXPECT_EQ(CallsSinceStart(), expected);
    // One box only, for the port that did not open. The rate that could not be set is reported in
    // the log, as a second entry after the port entry.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("开变频器串口失败!"));
    EXPECT_EQ(boxes.Requests()[0].caption, "CalibManager");
    EXPECT_EQ(window->LogBoxText(), std::string("\r\nCgPort:COM1 BpPort:COM2 \r\nBp Rate:50.0 失败"));
    EXPECT_EQ(window->StatusLineText(), "DevVer:2.0.1.0 ManVer:1.0.2.0");
    EXPECT_EQ(window->FunctionLabelText(), std::string("NIMLA-力矩校准"));
    // The strip is back to its idle title, whereas the function label above keeps the name of the
    // last function launched.
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("标定检测工具"));
    // While it ran: only its own button, and the title of the function.
    EXPECT_EQ(gShowing.enabled, std::vector<int>({1001, 1021}));
    EXPECT_EQ(gShowing.title, std::string("静态力标定"));
    for (int id : {1001, 1003, 1004, 1005, 1006, 1007, 1010, 1011, 1012, 1013, 1015, 1018})
        EXPECT_TRUE(Enabled(id)) << id;
    // Disabled although InstallAll() has run, so unlocking the column after a launch must not
    // enable it.
    EXPECT_FALSE(Enabled(1008));
}

// Unlike 1001, this button sends no rate, and unlike 1003 it leaves the log empty although it
// opens the same two ports.
TEST_F(LaunchTest, WarmUpOpensAndClosesBothPortsAndLogsNothing)
{
    ASSERT_TRUE(Start());
    window->Button(1011)->click();
    const std::vector<std::string> expected{
        "SetSerial(COM1,9600,8,1,NONE)", "OpenSerial()", "OpenFreb(COM2)", ExtShowLine(9), "ExtShow returned",
        "CloseSerial()", "CloseFreb()",
    };
    EXPECT_EQ(CallsSinceStart(), expected);
    EXPECT_EQ(window->LogBoxText(), "");
    EXPECT_EQ(window->StatusLineText(), "Ver 4.0");
    EXPECT_TRUE(boxes.Requests().empty());
}

// One row per bench button. The function number is what ExtShow receives and is unrelated to the
// button id: button 1006 launches function 5.
struct BenchCase {
    const char* name;
    int button;
    int function;
    std::vector<std::string> calls;  // ExtShow marks where the component runs
    const char* label;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. Without it
// the struct would be printed as raw bytes.
void PrintTo(const BenchCase& c, std::ostream* os) { *os << c.name; }

class BenchCases : public LaunchTest, public ::testing::WithParamInterface<BenchCase> {};

TEST_P(BenchCases, EachGroupPreparesAndReleasesOnlyItsDevices)
{
    const BenchCase& c = GetParam();
    ASSERT_TRUE(Start());
    window->Button(c.button)->click();
    std::vector<std::string> expected;
    // The rows are built before any window exists, so they cannot hold the real rectangle. The
    // exact text "ExtShow" is swapped for the full line here; "ExtShow returned" does not match
    // and passes through unchanged.
    for (const std::string& call : c.calls)
        expected.push_back(call == "ExtShow" ? ExtShowLine(c.function) : call);
    EXPECT_EQ(CallsSinceStart(), expected);
    EXPECT_EQ(window->LogBoxText(), "");
    EXPECT_EQ(window->FunctionLabelText(), std::string(c.label));
    EXPECT_TRUE(boxes.Requests().empty());
}

// Exhaust gas and flow expect the same start string with three ports, while smoke goes through the
// DBENCH entries with two. The strings are compared whole, including the different field order
// after COM-1.
INSTANTIATE_TEST_SUITE_P(
    Groups, BenchCases,
    ::testing::Values(
        BenchCase{"ExhaustGas", 1006, 5,
                  {"BENCHStartStr(COM4,9600,NONE,8,1|COM3,9600,NONE,8,1|COM5,4800,NONE,8,1)", "ExtShow",
                   "ExtShow returned", "BENCHStop()"},
                  "NIMLA-废气校准"},
        BenchCase{"Flow", 1007, 6,
                  {"BENCHStartStr(COM4,9600,NONE,8,1|COM3,9600,NONE,8,1|COM5,4800,NONE,8,1)", "ExtShow",
                   "ExtShow returned", "BENCHStop()"},
                  "NIMLA-流量校准"},
        BenchCase{"Smoke", 1010, 8,
                  {"DBENCHStartStr(COM6,9600,NONE,8,1|COM-1,9600,8,1,NONE)", "ExtShow", "ExtShow returned",
                   "DBENCHStop()"},
                  "NIMLA-烟度校准"}),
    [](const ::testing::TestParamInfo<BenchCase>& info) { return std::string(info.param.name); });

// With no serial port the launch stops at its first step: no inverter call, no component, no log
// entry, and label and status as they were before the click.
TEST_F(LaunchTest, WithoutTheSerialLibraryNothingElseChanges)
{
    station["serialLibPath"] = "";
    ASSERT_TRUE(Start());
    for (int button : {1001, 1003, 1004, 1005, 1011}) {
        // Cleared for each button so that the count of one below holds per click rather than for
        // the whole loop.
        boxes.Clear();
        window->Button(button)->click();
        ASSERT_EQ(boxes.Requests().size(), 1u) << button;
        EXPECT_EQ(boxes.Requests()[0].text, std::string("开测功机串口失败!"));
        EXPECT_EQ(boxes.Requests()[0].caption, "CalibManager");
        EXPECT_EQ(window->TitleStrip()->Text(), std::string("标定检测工具"));
    }
    EXPECT_TRUE(CallsSinceStart().empty());
    EXPECT_EQ(window->LogBoxText(), "");
    EXPECT_EQ(window->FunctionLabelText(), std::string("NIMLA--系统标定管理"));
    EXPECT_EQ(window->StatusLineText(), "");
}

// The inverter is optional to a launch, the serial port is not. Button 1001 writes no rate entry
// here, unlike the case where the library is present but refuses.
TEST_F(LaunchTest, WithoutTheInverterLibraryThePortIsStillLogged)
{
    station["inverterLibPath"] = "";
    ASSERT_TRUE(Start());
    window->Button(1001)->click();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("开变频器串口失败!"));
    EXPECT_EQ(window->LogBoxText(), "\r\nCgPort:COM1 BpPort:COM2 ");
}

// Log entries are appended, never replaced. Each begins with its own line break, so the text
// starts with "\r\n" and repeats exactly.
TEST_F(LaunchTest, TwoLaunchesLogTwice)
{
    ASSERT_TRUE(Start());
    window->Button(1003)->click();
    window->Button(1003)->click();
    EXPECT_EQ(window->LogBoxText(), "\r\nCgPort:COM1 BpPort:COM2 \r\nCgPort:COM1 BpPort:COM2 ");
    // The box itself shows the whole log, as if its text had been set at once.
    auto* box = qobject_cast<QPlainTextEdit*>(window->Control(1017));
    ASSERT_NE(box, nullptr);
    // A fresh editor given the same text serves as the reference, because QPlainTextEdit turns
    // line breaks into blocks and toPlainText() gives back "\n", which would not equal the "\r\n"
    // in the log.
    QPlainTextEdit expected;
    expected.setPlainText(ui::fromGbk(window->LogBoxText()));
    EXPECT_EQ(box->toPlainText(), expected.toPlainText());
    // Guards against both editors being empty, which the comparison above would accept.
    EXPECT_TRUE(box->toPlainText().contains(u"CgPort:COM1 BpPort:COM2"));
}

TEST_F(LaunchTest, AComponentWithoutExtShowSucceeds)
{
    // Replaces the copy that InstallAll() put there, before Start() looks at the components.
    Install(NIMLA_FIXTURE_FUNCTION_NOSHOW, "Brannoc.cal");
    ASSERT_TRUE(Start());
    window->Button(1004)->click();
    // A component lacking the entry counts as launched: no box, the function's label is shown and
    // the column is unlocked again.
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_EQ(window->FunctionLabelText(), std::string("NIMLA-加载滑行"));
    EXPECT_TRUE(Enabled(1004));
    EXPECT_TRUE(Enabled(1015));
}

// Records, with each box, whether the column was locked when it showed.
class LockNotingBoxes : public ui::RecordingMessageBoxes {
public:
    // The state is noted before the base class records and answers the request, so it is the state
    // at the moment the box appears.
    ui::MessageAnswer Show(QWidget* parent, const ui::MessageBoxRequest& request) override
    {
        // Locked means 1015 disabled while 1005 is still enabled, so this class fits only a launch
        // from button 1005. Boxes shown while window is null are recorded but not noted.
        if (window != nullptr)
            lockedAtBox.push_back(!window->Control(1015)->isEnabled() && window->Control(1005)->isEnabled());
        return RecordingMessageBoxes::Show(parent, request);
    }
    CalibManagerDialog* window = nullptr;
    std::vector<bool> lockedAtBox;
};

TEST_F(LaunchTest, AMissingComponentIsReportedWhileTheColumnIsLocked)
{
    LockNotingBoxes noting;
    // Boxes now go to this sink instead of the fixture's, so the test reads noting.Requests(). It
    // is declared after noting and is therefore destroyed first.
    ui::ScopedMessageBoxSink sink(&noting);
    ASSERT_TRUE(Start());
    // Removed only after Start(), so the button is already enabled and the failure comes at
    // launch. Removing a component earlier leaves its button disabled, as
    // UnavailableButtonsStayDisabledAfterALaunch shows.
    std::filesystem::remove(componentDir + "/Brannoc.cal");
    noting.window = window.get();
    window->Button(1005)->click();
    ASSERT_EQ(noting.Requests().size(), 1u);
    EXPECT_EQ(noting.Requests()[0].text, std::string("测功机库加载失败"));
    EXPECT_EQ(noting.Requests()[0].caption, "");
    // Together with the empty caption this tells a caption deliberately given as empty from one
    // that was left to the default.
    EXPECT_FALSE(noting.Requests()[0].defaultCaption);
    EXPECT_EQ(noting.lockedAtBox, std::vector<bool>{true});
    EXPECT_TRUE(Enabled(1015));
    EXPECT_TRUE(Enabled(1001));
    // Released and logged all the same.
    const std::vector<std::string> calls = CallsSinceStart();
    EXPECT_EQ(calls.back(), "CloseFreb()");
    EXPECT_EQ(window->LogBoxText(), "\r\nCgPort:COM1 BpPort:COM2 ");
}

// The parameter is the mode text handed to the component through the environment.
class MisbehavingComponent : public LaunchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MisbehavingComponent, IsReportedAndTheProgramGoesOn)
{
    int handedOver = 0;
    // Counts faults passed on to the program's handler. The expected count is 0, since a failure
    // at the component's entry must be dealt with by the launch itself.
    hooks.onUnsafeFault = [&](const UnsafeFault&, const LoginUserRecord&) { ++handedOver; };
    ASSERT_TRUE(Start());
    // Set after Start() so that only the click below runs under it. The value is "throw" for one
    // row and "fault" for the other.
    setenv("NIMLA_COMPONENT_MODE", GetParam(), 1);
    window->Button(1007)->click();
    // At its entry, with no loop of its own: recovered in place.
    EXPECT_EQ(handedOver, 0);
    EXPECT_FALSE(window->EndedByUnsafeFault());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("流量库加载失败"));
    EXPECT_EQ(CallsSinceStart().back(), "BENCHStop()");
    EXPECT_TRUE(Enabled(1007));
    // The next launch runs normally.
    unsetenv("NIMLA_COMPONENT_MODE");
    // Still one box in total afterwards, so this second launch added none.
    window->Button(1006)->click();
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(CallsSinceStart().back(), "BENCHStop()");
}

INSTANTIATE_TEST_SUITE_P(Failures, MisbehavingComponent, ::testing::Values("throw", "fault"));

// Unlocking the column must restore what was available before, not enable every button: the two
// whose components are gone stay off while 1007 and 1012 come back.
TEST_F(LaunchTest, UnavailableButtonsStayDisabledAfterALaunch)
{
    std::filesystem::remove(componentDir + "/Fyrdel.cal");
    std::filesystem::remove(componentDir + "/Quelmir.cal");
    ASSERT_TRUE(Start());
    window->Button(1001)->click();
    EXPECT_FALSE(Enabled(1006));
    EXPECT_FALSE(Enabled(1010));
    EXPECT_FALSE(Enabled(1008));
    EXPECT_TRUE(Enabled(1007));
    EXPECT_TRUE(Enabled(1012));
}

TEST_F(LaunchTest, APressWhileTheComponentRunsIsIgnored)
{
    ASSERT_TRUE(Start());
    InstallHook("Brannoc.cal");
    // The presses re-enter the button's handler while the outer click() is still running, since
    // click() is synchronous.
    gShowing.extraPresses = 2;
    window->Button(1001)->click();
    const std::vector<std::string> calls = CallsSinceStart();
    // A press that got through would add another ExtShow line, another OpenSerial() and another
    // log entry. One of each shows that both were dropped.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), ExtShowLine(1)), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenSerial()"), 1);
    EXPECT_EQ(window->LogBoxText(), "\r\nCgPort:COM1 BpPort:COM2 ");
    EXPECT_TRUE(Enabled(1003));
}

// One row per bench action. An empty command means that no send is expected between opening and
// closing the port.
struct ActionCase {
    const char* name;
    int button;
    const char* serialFixture;
    bool refuse;
    std::string command;
    const char* box;  // null: none
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class BenchActionCases : public LaunchTest, public ::testing::WithParamInterface<ActionCase> {};

// Actions use the serial port alone: no inverter, no component, and no change to log, label or
// title. Closing is expected in every row, including those where the send is refused or its entry
// is absent.
TEST_P(BenchActionCases, SendOneCommandAndAlwaysClose)
{
    const ActionCase& c = GetParam();
    station["serialLibPath"] = c.serialFixture;
    // The two lift messages are looked up in this table, so a refused lift shows the right-hand
    // text. The third entry is a trap: the emergency stop's message must appear untranslated, and
    // its right-hand text would show if it were looked up.
    texts = Utf8(u8"举升器升失败=举升器不能上升\n举升器降失败=举升器不能下降\n测功机紧急停止失败!=不应翻译\n");
    ASSERT_TRUE(Start());
    if (c.refuse)
        Refuse(c.serialFixture);
    window->Button(c.button)->click();
    std::vector<std::string> expected{"SetSerial(COM1,9600,8,1,NONE)", "OpenSerial()"};
    if (!c.command.empty())
        expected.push_back(c.command);
    expected.push_back("CloseSerial()");
    EXPECT_EQ(CallsSinceStart(), expected);
    ExpectDeviceBox(c.box);
    EXPECT_EQ(window->LogBoxText(), "");
    EXPECT_EQ(window->FunctionLabelText(), std::string("NIMLA--系统标定管理"));
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("标定检测工具"));
}

// Refusal affects the send, not the opening, so refused rows expect the same calls as the
// successful ones and differ only in the box. A missing send entry gives the emergency stop the
// same message as a refusal.
INSTANTIATE_TEST_SUITE_P(
    Actions, BenchActionCases,
    ::testing::Values(
        ActionCase{"LiftUp", 1012, NIMLA_FIXTURE_SERIAL, false, "cdm_Sendcdminfo(30,0,0)", nullptr},
        ActionCase{"LiftDown", 1013, NIMLA_FIXTURE_SERIAL, false, "cdm_Sendcdminfo(31,0,0)", nullptr},
        ActionCase{"EmergencyStop", 1018, NIMLA_FIXTURE_SERIAL, false, "cdm_Sendcdminfo(29,0,0)", nullptr},
        ActionCase{"LiftUpRefused", 1012, NIMLA_FIXTURE_SERIAL, true, "cdm_Sendcdminfo(30,0,0)", "举升器不能上升"},
        ActionCase{"LiftDownRefused", 1013, NIMLA_FIXTURE_SERIAL, true, "cdm_Sendcdminfo(31,0,0)", "举升器不能下降"},
        ActionCase{"EmergencyStopRefusedShownDirectly", 1018, NIMLA_FIXTURE_SERIAL, true, "cdm_Sendcdminfo(29,0,0)",
                   "测功机紧急停止失败!"},
        ActionCase{"EmergencyStopWithoutSendEntry", 1018, NIMLA_FIXTURE_SERIAL_NO_SEND, false, "",
                   "测功机紧急停止失败!"}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// Failures that must not read as success: a port that was never opened, a
// version that was never found.
struct FailureCase {
    const char* name;
    const char* serialFixture;
    bool serialFaults;     // every entry of the serial library faults
    const char* systemDir;  // null: the stand-in SysENV
    int button;
    std::vector<std::string> calls;  // "ExtShow": the component ran
    const char* box;                 // null: none
    const char* status;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureCases : public LaunchTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever fails, the pressed button must be usable again and the window must not end.
TEST_P(FailureCases, AreReportedAsFailures)
{
    const FailureCase& c = GetParam();
    station["serialLibPath"] = c.serialFixture;
    if (c.systemDir != nullptr)
        setenv("NIMLA_SYSTEM_DIR", c.systemDir, 1);
    ASSERT_TRUE(Start());
    // Armed after Start(), so start-up runs normally and the first faulting call is the one made
    // by the click.
    if (c.serialFaults) {
        auto fault = reinterpret_cast<void (*)(std::int32_t)>(
            platform::FindSymbol(Hold(c.serialFixture), "FixtureSetFault"));
        ASSERT_NE(fault, nullptr);
        fault(1);
    }
    window->Button(c.button)->click();
    std::vector<std::string> expected;
    // The function number is fixed at 2, so a row that lists "ExtShow" must use button 1003.
    for (const std::string& call : c.calls)
        expected.push_back(call == "ExtShow" ? ExtShowLine(2) : call);  // 1003: function 2
    EXPECT_EQ(CallsSinceStart(), expected);
    ExpectDeviceBox(c.box);
    EXPECT_EQ(window->StatusLineText(), c.status);
    EXPECT_TRUE(Enabled(c.button));
    EXPECT_FALSE(window->EndedByUnsafeFault()) << "a fault at a device library's entry is recovered in place";
    // The switch lives inside the library and would carry over to later tests if the library stays
    // loaded.
    if (c.serialFaults) {
        auto fault = reinterpret_cast<void (*)(std::int32_t)>(
            platform::FindSymbol(Hold(c.serialFixture), "FixtureSetFault"));
        fault(0);
    }
}

// The calls show where each launch stops. Without the open entry SetSerial is still recorded,
// without the set entry nothing is, and in neither case is a close expected for a port that never
// opened. Without the version entry the launch completes and the status reads "Ver 4.0".
INSTANTIATE_TEST_SUITE_P(
    Launch, FailureCases,
    ::testing::Values(
        FailureCase{"NoOpenSerial", NIMLA_FIXTURE_SERIAL_NO_OPEN, false, nullptr, 1003,
                    {"SetSerial(COM1,9600,8,1,NONE)"}, "开测功机串口失败!", ""},
        FailureCase{"NoSetSerial", NIMLA_FIXTURE_SERIAL_NO_SET, false, nullptr, 1003, {}, "开测功机串口失败!", ""},
        FailureCase{"SerialFaults", NIMLA_FIXTURE_SERIAL, true, nullptr, 1003,
                    {"SetSerial(COM1,9600,8,1,NONE)"}, "开测功机串口失败!", ""},
        FailureCase{"LiftWithSerialFaulting", NIMLA_FIXTURE_SERIAL, true, nullptr, 1012,
                    {"SetSerial(COM1,9600,8,1,NONE)"}, "开测功机串口失败!", ""},
        FailureCase{"NoGetVers", NIMLA_FIXTURE_SERIAL, false, NIMLA_NOVERSION_SYSENV_DIR, 1003,
                    {"SetSerial(COM1,9600,8,1,NONE)", "OpenSerial()", "OpenFreb(COM2)", "ExtShow",
                     "ExtShow returned", "CloseSerial()", "CloseFreb()"},
                    nullptr, "Ver 4.0"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, LiftWithoutTheSerialLibraryNeverOpensThePort)
{
    station["serialLibPath"] = "";
    ASSERT_TRUE(Start());
    window->Button(1012)->click();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("开测功机串口失败!"));
    // No close either: an action that never got its port has nothing to release.
    EXPECT_TRUE(CallsSinceStart().empty());
}

// Holds the two input files for the tests of button 1021, which removes the [SUPERLOSEPOWER]
// section from both.
class InitialiseTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
    }
    // Mixes CRLF endings, a comment, a blank line and padded spaces, with the loss section between
    // two others, so any reformatting by the rewrite shows up as a difference.
    const std::string calib = "; station calibration\r\n[DYNO]\r\nForce=12.5\r\n\r\n[SUPERLOSEPOWER]\r\nLoss40=1.2\r\n"
                              "Loss50=1.9\r\n[AFTER]\r\n  Key = value  \r\n";
    // LF endings and the loss section at the very start, the other placement that the removal has
    // to handle.
    const std::string result = "[SUPERLOSEPOWER]\nA=1\n[RESULT]\nOk=1\n";
};

TEST_F(InitialiseTest, CancelLeavesBothFilesAlone)
{
    WriteFile(calibDir + "/calib.ini", calib);
    WriteFile(calibDir + "/CalibResult.ini", result);
    ASSERT_TRUE(Start());
    // Queued before the click, because the question is asked and answered inside click().
    boxes.QueueAnswer(ui::MessageAnswer::Cancel);
    window->Button(1021)->click();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("1.删除损耗数据\n\r"));
    EXPECT_EQ(boxes.Requests()[0].caption, std::string("初始化系统"));
    EXPECT_EQ(boxes.Requests()[0].buttons, ui::MessageButtons::OkCancel);
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::None);
    EXPECT_EQ(ReadFile(calibDir + "/calib.ini"), calib);
    EXPECT_EQ(ReadFile(calibDir + "/CalibResult.ini"), result);
}

TEST_F(InitialiseTest, OkRemovesOnlyTheLossSection)
{
    WriteFile(calibDir + "/calib.ini", calib);
    WriteFile(calibDir + "/CalibResult.ini", result);
    ASSERT_TRUE(Start());
    window->Button(1021)->click();
    // The cut runs from the section's header up to the next header: Loss40 and Loss50 go, while
    // the blank line before the section and the padded key after it stay byte for byte.
    EXPECT_EQ(ReadFile(calibDir + "/calib.ini"),
              "; station calibration\r\n[DYNO]\r\nForce=12.5\r\n\r\n[AFTER]\r\n  Key = value  \r\n");
    EXPECT_EQ(ReadFile(calibDir + "/CalibResult.ini"), "[RESULT]\nOk=1\n");
    // Two boxes: the question, then the report of what was done.
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].text, std::string("已经进行初始化如下项目\n\r\n\r1.删除损耗数据\n\r"));
    EXPECT_EQ(boxes.Requests()[1].caption, std::string("初始化系统结束"));
    EXPECT_EQ(boxes.Requests()[1].buttons, ui::MessageButtons::Ok);
}

// An absent file is no failure: the closing box is the same as after a full run.
TEST_F(InitialiseTest, WithoutCalibIniTheOtherFileIsStillTreated)
{
    WriteFile(calibDir + "/CalibResult.ini", result);
    ASSERT_TRUE(Start());
    window->Button(1021)->click();
    EXPECT_EQ(ReadFile(calibDir + "/CalibResult.ini"), "[RESULT]\nOk=1\n");
    ASSERT_EQ(boxes.Requests().size(), 2u);
    EXPECT_EQ(boxes.Requests()[1].caption, std::string("初始化系统结束"));
}

// A file that cannot be rewritten keeps every byte and is named to the
// operator; the success text is not shown. The FIFO row also shows that the
// window goes on at once instead of waiting in open().
struct UnwritableCase {
    const char* name;
    // Puts the obstacle in place. It gets both the directory and the file, since some rows change
    // one and some the other. The lambdas capture nothing, so they convert to this plain pointer.
    void (*make)(const std::string& calibDir, const std::string& calibIni);
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class InitialiseUnwritable : public InitialiseTest, public ::testing::WithParamInterface<UnwritableCase> {
protected:
    // Gives the owner access again before the base class tears down, since entries in a read-only
    // directory cannot be deleted. The add option leaves other permission bits alone.
    void TearDown() override
    {
        std::filesystem::permissions(calibDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        InitialiseTest::TearDown();
    }
};

TEST_P(InitialiseUnwritable, SaysWhichFileKeptItsLossData)
{
    WriteFile(calibDir + "/calib.ini", calib);
    WriteFile(calibDir + "/CalibResult.ini", result);
    ASSERT_TRUE(Start());
    const std::string calibIni = calibDir + "/calib.ini";
    // Done after both files are written and the window is started, as a read-only directory would
    // block creating them.
    GetParam().make(calibDir, calibIni);
    // Both facts are taken after the obstacle is made and before the click, so the checks below
    // follow the actual state and not the row's name.
    const bool isFile = std::filesystem::is_regular_file(calibIni);
    const bool dirWritable = (std::filesystem::status(calibDir).permissions() & std::filesystem::perms::owner_write) !=
                             std::filesystem::perms::none;
    window->Button(1021)->click();
    ASSERT_EQ(boxes.Requests().size(), 2u);
    const ui::MessageBoxRequest& said = boxes.Requests()[1];
    EXPECT_EQ(said.caption, "CalibManager");
    EXPECT_EQ(said.icon, ui::MessageIcon::Exclamation);
    EXPECT_NE(said.text.find(calibIni), std::string::npos) << said.text;
    // Skipped for the directory and the FIFO, which have no content to compare; reading a FIFO
    // without a writer would block.
    if (isFile) {
        EXPECT_EQ(ReadFile(calibIni), calib);
    }
    // With its directory writable the other file still loses its section,
    // and is not named.
    if (dirWritable) {
        EXPECT_EQ(ReadFile(calibDir + "/CalibResult.ini"), "[RESULT]\nOk=1\n");
        EXPECT_EQ(said.text.find("CalibResult.ini"), std::string::npos);
    } else {
        // Here the file's own mode is unchanged, yet it keeps its section, because the directory
        // does not allow the rewrite.
        EXPECT_EQ(ReadFile(calibDir + "/CalibResult.ini"), result);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Initialise, InitialiseUnwritable,
    ::testing::Values(
        UnwritableCase{"ReadOnlyFile",
                       [](const std::string&, const std::string& ini) {
                           // permissions() replaces the whole mode by default, so no write bit is
                           // left.
                           std::filesystem::permissions(ini, std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::group_read);
                       }},
        UnwritableCase{"ReadOnlyDirectory",
                       [](const std::string& dir, const std::string&) {
                           // Read and execute let the files be found and opened, but no entry can
                           // be created, renamed or removed.
                           std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_exec);
                       }},
        UnwritableCase{"DirectoryInItsPlace",
                       [](const std::string&, const std::string& ini) {
                           // The regular file has to go first, since a directory cannot be created
                           // under a name already taken by a file.
                           std::filesystem::remove(ini);
                           std::filesystem::create_directory(ini);
                       }},
        UnwritableCase{"FifoInItsPlace",
                       [](const std::string&, const std::string& ini) {
                           std::filesystem::remove(ini);
                           ::mkfifo(ini.c_str(), 0644);
                       }}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nimla::test
