// Start-up of the window against a real station: stand-in SysENV, recording
// device libraries and components in a temporary component directory.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QMenu>

#include <algorithm>

#include "mainwindow/DialogTemplate.h"
#include "manager/ManagerVersion.h"
#include "contracts/SysEnvRecord.h"
#include "platform/FixedText.h"
#include "tests/mainwindow/StationTest.h"
#include "ui/IconButton.h"
#include "ui/MyBitmapStatic.h"
#include "ui/ScrollingCredits.h"
#include "ui/Text.h"

namespace nimla::test {
namespace {

using InitWindowTest = StationTest;

// Starts the window in its two ways and checks the state it is left in. A start without arguments
// logs in through the login component, checks the rights level and keeps the template's size; a
// placed start takes its geometry, rights and operator from the command line, skips the login and
// scales the controls. A login handed over from an earlier run replaces the component but not the
// rights check. Each test sets up components, environment, station paths, texts and handoff before
// Start, then compares the window, the boxes and the call log.
TEST_F(InitWindowTest, PlainStartLogsInThroughTheLoginComponent)
{
    InstallAll();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(window->PlacedStart());
    EXPECT_TRUE(window->HasThinBorder());
    EXPECT_TRUE(boxes.Requests().empty());
    const std::vector<std::string> calls = Calls();
    // The login component sees the record as constructed: rights level -1.
    auto login = std::find(calls.begin(), calls.end(), "ExtDoModal(rights=-1)");
    ASSERT_NE(login, calls.end());
    ASSERT_NE(login + 1, calls.end());
    EXPECT_EQ(*(login + 1), "ExtStop()");
    EXPECT_EQ(window->OperatorLineText(), "login-op[login-tag]2");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("NIMLA_CALIB"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->Layout().IsEnabled());
    // Every function button usable but the tool button; 1016 stays as the
    // template made it.
    for (int id : {1001, 1003, 1004, 1005, 1006, 1007, 1010, 1011, 1012, 1013, 1018, 1015, 1021})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(1008));
    EXPECT_TRUE(window->Control(1016)->isHidden());
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("标定检测工具"));
    EXPECT_EQ(window->TitleStrip()->TextColour(), 0x00FF0000u);
    EXPECT_EQ(window->TitleStrip()->Relief(), 0);
    EXPECT_EQ(std::string(window->ComponentPath(0)), componentDir + "/Brannoc.cal");
    EXPECT_EQ(std::string(window->ComponentPath(6)), componentDir + "/Marrowin.cal");
}

// One way a login can end and what the start makes of it. Only the last member has a default, so a
// row names a mode just where the component is to fail.
struct LoginCase {
    const char* name;
    bool installLogin;
    const char* rights;  // null: the component leaves the level alone
    const char* result;  // null: 1
    // The expected result of Start; ClosedDuringInitialisation must report the opposite.
    bool starts;
    std::vector<std::pair<std::string, std::string>> boxes;  // text, caption
    const char* mode = nullptr;  // the login component throws or faults once the record is filled
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class LoginCases : public StationTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginCases, RightsDecideThePlainStart)
{
    const LoginCase& c = GetParam();
    InstallAll();
    // Removed after InstallAll and before Start, which is when the window looks for the component.
    if (!c.installLogin)
        std::filesystem::remove(componentDir + "/Login.cal");
    // With the variable unset the component leaves the level as the record was constructed, which
    // is -1, and the start is refused.
    if (c.rights != nullptr)
        setenv("NIMLA_LOGIN_RIGHTS", c.rights, 1);
    else
        unsetenv("NIMLA_LOGIN_RIGHTS");
    if (c.result != nullptr)
        setenv("NIMLA_LOGIN_RESULT", c.result, 1);
    if (c.mode != nullptr)
        setenv("NIMLA_COMPONENT_MODE", c.mode, 1);
    // Plants the flag of an earlier run, so that its removal can be seen below.
    WriteFile(calibDir + "/CalibEnd.flg", "[CalibEnd]\nEndFlag=1\n");

    EXPECT_EQ(Start(), c.starts);
    EXPECT_EQ(window->ClosedDuringInitialisation(), !c.starts);
    // An ASSERT, because the loop indexes the requests by the number of expected boxes.
    ASSERT_EQ(boxes.Requests().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        std::string text = c.boxes[i].first;
        // "missing" stands in for a text with the component's path in it, which is not known until
        // the fixture has made its directory.
        if (text == "missing")
            text = std::string("密码框组件不存在:") + componentDir + "/Login.cal";
        EXPECT_EQ(boxes.Requests()[i].text, text);
        EXPECT_EQ(boxes.Requests()[i].caption, c.boxes[i].second);
        EXPECT_EQ(boxes.Requests()[i].icon, ui::MessageIcon::Exclamation);
        EXPECT_EQ(boxes.Requests()[i].buttons, ui::MessageButtons::Ok);
    }
    // The flag of the last run is gone either way; a start that gives up
    // leaves no new one.
    EXPECT_FALSE(std::filesystem::exists(calibDir + "/CalibEnd.flg"));
    if (!c.starts) {
        // Refused before the device libraries: none was ever loaded.
        for (const std::string& line : Calls())
            EXPECT_EQ(line.rfind("ExtDoModal", 0) == 0 || line == "ExtStop()", true) << line;
        // The refusal also has to leave no library loaded behind it, SysENV included.
        EXPECT_FALSE(DeviceLibrarySet::Instance().Serial().IsLoaded());
        EXPECT_FALSE(SysEnvLibrary::Instance().IsLoaded());
    }
}

// The rows pin the limit between -1 and 0: a level of 0 starts, an untouched -1 and a -5 are
// refused with a box. When the component itself refuses or fails, no box follows and the level of
// 2 it filled in does not count.
INSTANTIATE_TEST_SUITE_P(
    Login, LoginCases,
    ::testing::Values(
        LoginCase{"ComponentMissing", false, "2", nullptr, false, {{"missing", "数据库校验工具"}}},
        LoginCase{"RefusedByComponent", true, "2", "0", false, {}},
        LoginCase{"NoRightsSet", true, nullptr, nullptr, false, {{"抱歉,权限限制,无法操作!", "提示"}}},
        LoginCase{"NegativeRights", true, "-5", nullptr, false, {{"抱歉,权限限制,无法操作!", "提示"}}},
        LoginCase{"RightsZeroIsEnough", true, "0", nullptr, true, {}},
        // Rights 2 and a filled record, yet the component failed: nobody logged in.
        LoginCase{"ComponentThrows", true, "2", nullptr, false, {}, "throw"},
        LoginCase{"ComponentFaults", true, "2", nullptr, false, {}, "fault"}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

TEST_F(InitWindowTest, LoginTextsAreCutAtTheirLastByte)
{
    InstallAll();
    setenv("NIMLA_LOGIN_UNTERMINATED", "1", 1);
    const bool started = Start();
    // Unset before the ASSERT, which would otherwise leave the variable set for the tests after
    // this one.
    unsetenv("NIMLA_LOGIN_UNTERMINATED");
    ASSERT_TRUE(started);
    EXPECT_EQ(std::string(window->LoginUser().operatorName), std::string(49, 'N'));
    EXPECT_EQ(std::string(window->LoginUser().operatorTag), std::string(49, 'T'));
    // Each text is cut to 49 bytes, so the line is 49 + 1 + 49 + 2 = 101 bytes long and still has
    // both brackets and the rights level.
    EXPECT_EQ(window->OperatorLineText(), std::string(49, 'N') + "[" + std::string(49, 'T') + "]2");
}

// A manager started again after an unsafe fault is handed its operator.
TEST_F(InitWindowTest, AHandedOverLoginIsUsedAndTheNoticeToldOnce)
{
    InstallAll();
    platform::CopyFixedText(handoff.login.operatorName, "kept-op");
    platform::CopyFixedText(handoff.login.operatorTag, "kept-tag");
    handoff.login.rightsLevel = 4;
    // This makes the window take handoff.login as it stands; the log below must show no
    // ExtDoModal.
    handoff.keepLogin = true;
    handoff.notice = "组件 Brannoc.cal 出错";
    int initialised = 0;
    // A count the start would not reach by itself, so a callback that never ran cannot pass for
    // one that saw no boxes.
    std::size_t boxesAtInitialised = 99;
    // Records the number of boxes at the moment of the callback, since a later look could not tell
    // whether the notice came before or after it.
    hooks.onInitialised = [&] {
        ++initialised;
        boxesAtInitialised = boxes.Requests().size();
    };
    ASSERT_TRUE(Start());
    for (const std::string& line : Calls())
        EXPECT_NE(line.rfind("ExtDoModal", 0), 0u) << "the login component was asked: " << line;
    EXPECT_EQ(window->OperatorLineText(), "kept-op[kept-tag]4");
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(boxesAtInitialised, 0u);
    // Once the window runs, not inside its initialisation.
    EXPECT_TRUE(boxes.Requests().empty());
    // The notice waits for the event loop; one pass brings it up, and the count below shows that
    // it is told once.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("组件 Brannoc.cal 出错"));
    EXPECT_EQ(boxes.Requests()[0].caption, "CalibManager");
    EXPECT_EQ(boxes.Requests()[0].icon, ui::MessageIcon::Exclamation);
    EXPECT_EQ(boxes.Requests()[0].buttons, ui::MessageButtons::Ok);
}

TEST_F(InitWindowTest, AHandedOverLoginStillMeetsTheRightsCheck)
{
    InstallAll();
    // Keeping the login skips the component, not the check of the level, so -1 is refused as in a
    // plain start.
    handoff.keepLogin = true;
    handoff.login.rightsLevel = -1;
    handoff.notice = "x";
    EXPECT_FALSE(Start());
    // The single box is the refusal; the notice is not among the requests of a start that gave up.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("抱歉,权限限制,无法操作!"));
    EXPECT_TRUE(window->ClosedDuringInitialisation());
}

// A station's SysENV that knows more entries than the manager reads writes
// them past the record into its margin; every known field comes out cut.
TEST_F(InitWindowTest, ALibraryWritingPastTheRecordStaysInItsMargin)
{
    InstallAll();
    setenv("NIMLA_SYSTEM_DIR", NIMLA_WIDE_SYSENV_DIR, 1);
    // A placed start is needed here: the login component's path is cut along with the other
    // fields, so a plain start could not find the component.
    ASSERT_TRUE(Start({"1", "0", "0", "800", "600", "2", "op", "tag"}));
    const SysEnvRecord& station = ProgramSysEnvRecord();
    // The last byte of an entry is kept for the terminator, which leaves one character less than
    // the entry's width.
    EXPECT_EQ(std::string(station.componentDir), std::string(kSysEnvEntryWidth - 1, 'x'));
    EXPECT_EQ(std::string(station.toolComponentPath), std::string(kSysEnvEntryWidth - 1, 'x'));
    EXPECT_EQ(std::string(station.calibDataDir), std::string(kSysEnvEntryWidth - 1, 'x'));
    // Too long for a path: no end flag path is formed.
    EXPECT_STREQ(window->EndFlagPath(), "");
    // The record is shared by the whole program, so the overlong texts are wiped before another
    // test can read them.
    std::memset(&ProgramSysEnvRecord(), 0, sizeof(SysEnvRecord));
}

TEST_F(InitWindowTest, PlacedStartTakesTheCommandLineAndNeverLogsIn)
{
    InstallAll();
    // A level of -3 would refuse a plain start; a placed start takes it from the command line
    // unchecked and shows it in the operator line.
    ASSERT_TRUE(Start({"x", "10", "20", "900", "600", "-3", "op7", "tag7"}));
    EXPECT_TRUE(window->PlacedStart());
    EXPECT_TRUE(window->HasThinBorder());
    EXPECT_TRUE(boxes.Requests().empty());
    for (const std::string& line : Calls())
        EXPECT_NE(line.rfind("ExtDoModal", 0), 0u) << line;
    EXPECT_EQ(window->OperatorLineText(), "op7[tag7]-3");
    // 900 x 600 is taken as given, because it needs neither the limit of the desktop nor that of
    // the minimum size.
    EXPECT_EQ(window->geometry(), QRect(10, 20, 900, 600));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->Layout().IsEnabled());
}

// 48 letters and 张 make 50 bytes for a 49-byte name: the character goes
// whole, so its lead byte cannot swallow the '[' of the operator line.
TEST_F(InitWindowTest, OperatorNameCutKeepsTheOperatorLineReadable)
{
    InstallAll();
    ASSERT_TRUE(Start({"x", "0", "0", "851", "587", "3", std::string(48, 'a') + "张", "T01"}));
    EXPECT_EQ(window->OperatorLineText(), std::string(48, 'a') + "[T01]3");
}

// A FIFO named loginset.ini in the working directory: the window reads its
// font settings without waiting for a writer and keeps the defaults. (The
// alarm ends a test that blocks instead of letting it hang.)
TEST_F(InitWindowTest, AFifoForTheFontSettingsNeverHoldsTheStart)
{
    InstallAll();
    const std::filesystem::path before = std::filesystem::current_path();
    // The settings file is looked up relative to the working directory, so the test moves to its
    // own root before it makes the FIFO there.
    std::filesystem::current_path(root);
    ASSERT_EQ(::mkfifo("loginset.ini", 0644), 0);
    ::alarm(5);
    const bool started = Start();
    ::alarm(0);
    // The working directory belongs to the whole process, so it is put back before the ASSERT can
    // leave the test.
    std::filesystem::current_path(before);
    ASSERT_TRUE(started);
    // 120 and this face are the defaults; seeing both shows that nothing was taken from the FIFO.
    EXPECT_EQ(window->Layout().FontSettings().PointSize(), 120);
    EXPECT_EQ(std::string(window->Layout().FontSettings().FaceName()), std::string("幼圆"));
}

TEST_F(InitWindowTest, PlacementBeyondReasonIsHeldToTheDesktop)
{
    InstallAll();
    // The largest 32-bit value as width and height: any positive offset added to it would
    // overflow, so the size has to be limited before edges are computed.
    ASSERT_TRUE(Start({"x", "0", "0", "2147483647", "2147483647"}));
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_EQ(window->geometry(), desk);
    // A negative size is raised to the minimum while the position of 100,100 is kept. The second
    // Start replaces the window of the first.
    ASSERT_TRUE(Start({"x", "100", "100", "-50", "-50"}));
    EXPECT_EQ(window->geometry(), QRect(100, 100, kMinimumPlacedWidth, kMinimumPlacedHeight));
}

TEST_F(InitWindowTest, PlacedStartOfZerosIsMaximisedBorderlessAndTopmost)
{
    InstallAll();
    // Width and height of 0 ask for the whole screen. The arguments end there, so the rights level
    // stays at -1 and name and tag stay empty, which gives "[]-1" below.
    ASSERT_TRUE(Start({"-1", "0", "0", "0", "0"}));
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(window->HasThinBorder());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // A packed field: read it by value, never bind a reference to it.
    const std::int32_t rights = window->LoginUser().rightsLevel;
    EXPECT_EQ(rights, -1);
    EXPECT_EQ(window->OperatorLineText(), "[]-1");
}

TEST_F(InitWindowTest, NoDeviceLibraryIsReportedOnceAndTheWindowOpens)
{
    InstallAll();
    // None of the four keys names a library any more, yet the failure is told in one box and not
    // in four, and the login still takes place.
    for (const char* key : {"serialLibPath", "inverterLibPath", "benchLibPath", "smokeBenchLibPath"})
        station[key] = "";
    ASSERT_TRUE(Start());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("通讯库加载失败失败!"));
    EXPECT_EQ(boxes.Requests()[0].caption, "CalibManager");
    EXPECT_EQ(window->OperatorLineText(), "login-op[login-tag]2");
}

TEST_F(InitWindowTest, TranslatedTextsComeFromTheSystemLibrary)
{
    InstallAll();
    // Each line maps a source text to its translation. A text without a line is shown unchanged,
    // as button 1013 and the tip of 1018 prove below.
    texts = Utf8(u8"举升器升=升起举升器\n初始化=系统初始化\n标定检测工具=检测工具\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(ui::toGbk(window->Button(1012)->text()), std::string("升起举升器"));
    EXPECT_EQ(ui::toGbk(window->Button(1012)->toolTip()), std::string("升起举升器"));
    EXPECT_EQ(ui::toGbk(window->Button(1013)->text()), std::string("举升器降"));
    EXPECT_EQ(ui::toGbk(window->Button(1021)->text()), std::string("系统初始化"));
    EXPECT_EQ(ui::toGbk(window->Button(1018)->toolTip()), std::string("测功机紧急停止(紧急情况使用)"));
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("检测工具"));
}

TEST_F(InitWindowTest, WithoutGetLangueStringTheButtonsSayNoThisFunciont)
{
    InstallAll();
    // This library lacks the translation entry, so the translated buttons carry a fixed English
    // text as label and tip. The start itself must not fail over it.
    setenv("NIMLA_SYSTEM_DIR", NIMLA_NOLANGUE_SYSENV_DIR, 1);
    ASSERT_TRUE(Start());
    for (int id : {1012, 1013, 1021}) {
        EXPECT_EQ(ui::toGbk(window->Button(id)->text()), "No This Funciont") << id;
        EXPECT_EQ(ui::toGbk(window->Button(id)->toolTip()), "No This Funciont") << id;
    }
    // The entries before it in the table still serve.
    EXPECT_EQ(std::string(window->ComponentPath(0)), componentDir + "/Brannoc.cal");
    // The environment outlives the test, so the usual system directory is named again for the
    // tests that follow.
    setenv("NIMLA_SYSTEM_DIR", NIMLA_STANDIN_SYSENV_DIR, 1);
}

TEST_F(InitWindowTest, VersionLinesOfTheAboutText)
{
    InstallAll();
    // Versions are looked up by name: the first line feeds the manager's own version, the second
    // that of the data component, which the about text lists as Marrowin.dll although the file is
    // Marrowin.cal.
    versions = "NimlaCalibManager=1.2.3.4\nMarrowin.cal=3.0.0.7\n";
    ASSERT_TRUE(Start());
    EXPECT_EQ(ManagerVersion::Text(), "1.2.3.4");
    EXPECT_EQ(window->AboutText(),
              std::string("《标定管理工具》\n\n版本 1.2.3.4 \n\n校准数据保存库(Marrowin.dll)版本:3.0.0.7\n\n\n\n"
                          "本工具说明:\n本工具主要用于管理所有设备标定组件;\n\n"));
    EXPECT_TRUE(window->HostArea()->IsScrolling());
    // The text holds 11 line breaks, which makes 12 lines with the empty one after the last break.
    EXPECT_EQ(window->HostArea()->Lines().size(), 12);
}

TEST_F(InitWindowTest, WithoutMarrowinTheVersionLineSaysFileNotFound)
{
    InstallAll();
    std::filesystem::remove(componentDir + "/Marrowin.cal");
    ASSERT_TRUE(Start());
    EXPECT_EQ(ManagerVersion::Text(), "Ver 1.0.0.1");
    EXPECT_NE(window->AboutText().find("校准数据保存库(Marrowin.dll)版本:找不到文件\n"), std::string::npos);
    EXPECT_NE(window->AboutText().find("版本 Ver 1.0.0.1 \n"), std::string::npos);
}

TEST_F(InitWindowTest, ControlsSitAtTheirTemplatePixels)
{
    InstallAll();
    ASSERT_TRUE(Start());
    // The units depend on the font of the machine, so they are read at run time and the expected
    // pixels are derived from them.
    const DialogBaseUnits units = CalibManagerDialog::TemplateBaseUnits();
    // 9-point 宋体 (or its CJK substitute) at 96 dots per inch: 6 x 12.
    EXPECT_GE(units.x, 5);
    EXPECT_LE(units.x, 8);
    EXPECT_GE(units.y, 12);
    EXPECT_LE(units.y, 18);
    const DialogTemplate& tpl = MainWindowTemplate();
    const PixelRect whole = DialogUnitsToPixels(0, 0, 567, 391, units);
    // With units of 6 x 12, 567 * 6 / 4 = 850.5 and 391 * 12 / 8 = 586.5, which round to 851 x
    // 587.
    EXPECT_EQ(window->size(), QSize(whole.width, whole.height));
    // A plain start keeps the template size: it must fit a 1024 x 768 station screen.
    EXPECT_LE(whole.width, 1024);
    EXPECT_LE(whole.height, 768);
    // Template 102 in dialog units, as the station's resource has it.
    const struct {
        int id, x, y, cx, cy;
    } placed[] = {
        {1001, 5, 6, 110, 25},    {1003, 5, 31, 110, 25},   {1004, 5, 56, 110, 25},   {1005, 5, 81, 110, 25},
        {1006, 5, 106, 110, 25},  {1007, 5, 131, 110, 25},  {1010, 5, 156, 110, 25},  {1011, 5, 181, 110, 25},
        {1012, 5, 206, 110, 25},  {1013, 5, 231, 110, 25},  {1018, 5, 256, 110, 25},  {1008, 5, 281, 110, 25},
        {1016, 5, 306, 110, 25},  {1021, 5, 331, 110, 25},  {1015, 512, 370, 52, 19}, {1009, 119, 33, 445, 334},
        {1020, 119, 2, 444, 30},  {1019, 3, 372, 114, 15},  {1014, 118, 372, 349, 15}, {1017, 468, 372, 42, 15},
        {1002, 411, 355, 21, 8},
    };
    for (const auto& c : placed) {
        // At 6 x 12 the y of 6 for control 1001 becomes 6 * 12 / 8 = 9 pixels and its width of 110
        // becomes 110 * 6 / 4 = 165.
        const PixelRect r = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, units);
        ASSERT_NE(window->Control(c.id), nullptr) << c.id;
        EXPECT_EQ(window->Control(c.id)->geometry(), QRect(r.x, r.y, r.width, r.height)) << c.id;
    }
    for (const TemplateControl& c : tpl.controls) {
        // Controls that share the no-id value cannot be looked up by id, so they are passed over.
        if (c.id == kNoControlId)
            continue;
        // The window class of the template has to survive on the Qt control as a property, since
        // the Qt type does not carry it.
        EXPECT_EQ(window->Control(c.id)->property(ui::kWindowsClassProperty).toString(),
                  QString::fromLatin1(c.windowClass));
        EXPECT_FALSE(window->Control(c.id)->accessibleName().isEmpty()) << c.id;
    }
    // Children in the template's order: the layout scaler walks them so.
    const QObjectList children = window->children();
    std::vector<int> order;
    for (QObject* child : children)
        if (child->objectName().startsWith(QStringLiteral("control")))
            order.push_back(child->objectName().mid(7).toInt());
    ASSERT_EQ(order.size(), 21u);
    EXPECT_EQ(order.front(), 1001);
    // Index 11 is 1008: it follows 1018 in the template although its id is lower, so a list sorted
    // by id would fail here.
    EXPECT_EQ(order[11], 1008);
    EXPECT_EQ(order.back(), 1002);
}

TEST_F(InitWindowTest, PlainStartNeverRescales)
{
    InstallAll();
    ASSERT_TRUE(Start());
    const QRect before = window->Control(1001)->geometry();
    window->resize(1200, 900);
    QCoreApplication::sendPostedEvents();
    // Qt holds back the resize event of a hidden widget until it is shown, so the geometry is
    // compared after this and not straight after the resize.
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Control(1001)->geometry(), before);
}

TEST_F(InitWindowTest, PlacedStartRescalesToItsPlacementAndOnResize)
{
    InstallAll();
    const DialogBaseUnits units = CalibManagerDialog::TemplateBaseUnits();
    const DialogTemplate& tpl = MainWindowTemplate();
    const PixelRect whole = DialogUnitsToPixels(0, 0, tpl.cx, tpl.cy, units);
    // Twice the template's size: every control twice as large.
    ASSERT_TRUE(Start({"x", "0", "0", std::to_string(2 * whole.width), std::to_string(2 * whole.height)}));
    const PixelRect r = DialogUnitsToPixels(119, 33, 445, 334, units);
    const QRect host = window->Control(1009)->geometry();
    // Positions may be off by one pixel and sizes by two, because a size depends on the rounding
    // of two edges.
    EXPECT_NEAR(host.x(), 2 * r.x, 1);
    EXPECT_NEAR(host.y(), 2 * r.y, 1);
    EXPECT_NEAR(host.width(), 2 * r.width, 2);
    EXPECT_NEAR(host.height(), 2 * r.height, 2);
    // Resizing back brings the controls back.
    window->show();
    // Back at the template's size the factor is 1 again, and the host area must return to its
    // first size without rounding errors piling up over the two scalings.
    window->resize(whole.width, whole.height);
    QCoreApplication::processEvents();
    EXPECT_NEAR(window->Control(1009)->width(), r.width, 2);
    EXPECT_NEAR(window->Control(1009)->height(), r.height, 2);
}

TEST_F(InitWindowTest, EnterDoesNothingAndEscapeAsksToExit)
{
    InstallAll();
    ASSERT_TRUE(Start());
    window->show();
    // Queued before Enter is sent: if Enter opened the question, it would use up this answer and
    // the empty list below would catch it.
    boxes.QueueAnswer(ui::MessageAnswer::Cancel);
    // Sent straight to the window, so the result does not depend on which control has the focus. A
    // plain Qt dialog would press its default button on Enter.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(boxes.Requests().empty());
    EXPECT_TRUE(window->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape has to go through the same question as the exit button; a plain Qt dialog would close
    // at once.
    QCoreApplication::sendEvent(window.get(), &escape);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, std::string("确定要退出标定操作 , 确定(退出),取消"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(InitWindowTest, WindowMenuCarriesTheAboutItem)
{
    InstallAll();
    ASSERT_TRUE(Start());
    ASSERT_NE(window->WindowMenu(), nullptr);
    const QList<QAction*> actions = window->WindowMenu()->actions();
    // An ASSERT, because the two entries are indexed below: the separator first, then the about
    // item.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(ui::toGbk(actions[1]->text()), std::string("关于 NimlaCalibManager(&A)..."));
    // The item carries its command number as data, and the "&A" in its text marks the shortcut
    // letter.
    EXPECT_EQ(actions[1]->data().toInt(), CalibManagerDialog::kAboutCommand);
}

}  // namespace
}  // namespace nimla::test
