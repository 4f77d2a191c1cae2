// Outside code that runs its own event loop inside our call, as every real
// component does to show its screen: what arrives meanwhile never nests, and a
// fault or a throw inside that loop takes the unsafe path.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "contracts/SysEnvRecord.h"
#include "tests/mainwindow/StationTest.h"
#include "ui/IconButton.h"
#include "ui/MyBitmapStatic.h"

namespace nimla::test {
namespace {

// How a test reaches each kind of outside call.
enum class Way { Launch, ToolScreen, Exit, Login };

struct DialogCase {
    const char* name;
    Way way;
    const char* file;   // the dialog component's name in the component directory
    const char* entry;  // the entry whose dialog runs
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

const DialogCase kDialogCases[] = {
    {"Launch", Way::Launch, "Brannoc.cal", "ExtShow"},
    {"ToolScreen", Way::ToolScreen, "Tool.cal", "ExtPrintScreen"},
    {"Exit", Way::Exit, "Marrowin.cal", "ExtParamSave"},
    {"Login", Way::Login, "Login.cal", "ExtDoModal"},
};

std::string CaseName(const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; }

class OutsideCodeTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
        unsetenv("NIMLA_DIALOG_MODE");
        setenv("NIMLA_DIALOG_MS", "300", 1);
    }
    void TearDown() override
    {
        unsetenv("NIMLA_DIALOG_MODE");
        unsetenv("NIMLA_DIALOG_MS");
        StationTest::TearDown();
    }

    void RunPendingTimer()
    {
        QElapsedTimer clock;
        clock.start();
        while (window->ToolTimerActive() && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    struct Meanwhile;

    // Starts the window as the case needs and runs the case's outside call,
    // with `seen` armed just before it. Returns what Start returned.
    bool StartAndCall(const DialogCase& c, Meanwhile* seen = nullptr)
    {
        Install(NIMLA_FIXTURE_DIALOG, c.file);
        if (seen != nullptr && c.way == Way::Login)
            ArrangeMeanwhile(*seen);
        // A plain start: the fixture login (or the dialog one) logs in.
        const bool started = Start();
        if (!started)
            return false;
        window->show();
        if (seen != nullptr && c.way != Way::Login)
            ArrangeMeanwhile(*seen);
        switch (c.way) {
        case Way::Launch:
            window->Button(1001)->click();
            break;
        case Way::ToolScreen:
            window->RunToolFunction(3);
            break;
        case Way::Exit:
            window->Button(1015)->click();
            break;
        case Way::Login:
            break;
        }
        return true;
    }

    // Fires from inside the component's dialog: two tool requests, a second
    // press, a close request, noting what the window did with each.
    struct Meanwhile {
        bool ran = false;
        bool callRunning = false;
        std::string title;
        bool timerActive = true;
        bool closed = true;
        std::size_t boxes = 99;
        std::vector<std::string> calls;
    };
    void ArrangeMeanwhile(Meanwhile& seen)
    {
        QTimer::singleShot(40, [this, &seen] {
            if (!window)
                return;
            seen.ran = true;
            seen.callRunning = window->OutsideCallRunning();
            const std::size_t boxesBefore = boxes.Requests().size();
            window->OnStationMessage(0x46E, 5, 1);
            window->OnStationMessage(0x46E, 3, 12);
            window->Button(1003)->click();
            window->Button(1001)->click();
            seen.closed = window->close();
            seen.title = window->TitleStrip()->Text();
            seen.timerActive = window->ToolTimerActive();
            seen.boxes = boxes.Requests().size() - boxesBefore;
        });
        QTimer::singleShot(120, [this, &seen] { seen.calls = Calls(); });
    }

    std::string HookFile() const { return root + "/hook.txt"; }
    std::string FaultLog() const { return calibDir + "/CalibManagerFault.log"; }

    // The hook of the application object: notes what it was handed and what
    // had happened by then, and ends the process as the real one does.
    void NoteAndEndInHook()
    {
        hooks.onUnsafeFault = [this](const UnsafeFault& fault, const LoginUserRecord& login) {
            std::string text = fault.libraryPath + "\n" + fault.entryPoint + "\n" + std::to_string(fault.signal) +
                               "\n" + std::to_string(boxes.Requests().size()) + "\n" + login.operatorName + "\n" +
                               (std::filesystem::exists(FaultLog()) ? "report" : "no report") + "\n" +
                               (std::filesystem::exists(calibDir + "/CalibEnd.flg") ? "flag" : "no flag") + "\n";
            WriteFile(HookFile(), text);
            _exit(42);
        };
    }

    std::vector<std::string> HookLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(HookFile()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

class ReturningDialog : public OutsideCodeTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(ReturningDialog, WhatArrivesDuringTheCallNeverNests)
{
    const DialogCase& c = GetParam();
    Meanwhile seen;
    const bool started = StartAndCall(c, &seen);
    ASSERT_TRUE(seen.ran) << "the dialog's loop ran the test's timers";
    ASSERT_TRUE(started);
    EXPECT_TRUE(seen.callRunning);
    EXPECT_FALSE(seen.closed) << "a close request during the call is ignored";
    EXPECT_EQ(seen.boxes, 0u) << "nothing asked inside the call";
    EXPECT_FALSE(seen.timerActive) << "the tool timer waits for the call to return";

    // Nothing else reached any library while the dialog was up.
    const std::string opened = std::string(c.entry) + " dialog";
    auto at = std::find(seen.calls.begin(), seen.calls.end(), opened);
    ASSERT_NE(at, seen.calls.end());
    EXPECT_EQ(std::next(at), seen.calls.end()) << "calls after the dialog opened: " << *std::next(at);

    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(c.entry) + " returned"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), opened), 1) << "the second press started nothing";

    if (c.way == Way::Login) {
        // Before the end of initialisation the window takes no tool request.
        EXPECT_FALSE(window->ToolTimerActive());
        EXPECT_EQ(window->PendingToolFunction(), -1);
        EXPECT_EQ(window->TitleStrip()->Text(), std::string("标定检测工具"));
        EXPECT_EQ(window->OperatorLineText(), "dialog-op[dialog-tag]3");
        return;
    }
    if (c.way == Way::Exit) {
        EXPECT_TRUE(window->Ended());
        EXPECT_FALSE(window->ToolTimerActive()) << "no tool screen after a confirmed exit";
        return;
    }
    // The running function's title stayed while it ran; the last request's
    // title and screen come once it returned.
    EXPECT_NE(seen.title, std::string("变负荷测试"));
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("变负荷测试"));
    ASSERT_TRUE(window->ToolTimerActive());
    EXPECT_EQ(window->PendingToolFunction(), 12);
    std::filesystem::remove(callLog);
    unsetenv("NIMLA_DIALOG_MS");
    setenv("NIMLA_DIALOG_MS", "1", 1);
    RunPendingTimer();
    const std::vector<std::string> after = Calls();
    const bool toolIsDialog = c.way == Way::ToolScreen;
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), toolIsDialog ? "ExtUseDB" : "ExtUseDB(0)");
    EXPECT_EQ(after.back(), toolIsDialog ? "ExtRelease" : "ExtRelease()");
    EXPECT_FALSE(window->EndedByUnsafeFault());
}

INSTANTIATE_TEST_SUITE_P(Entries, ReturningDialog, ::testing::ValuesIn(kDialogCases), CaseName);

struct Misbehaviour {
    DialogCase call;
    const char* mode;
    std::uint32_t signal;  // as the hook is told
};

void PrintTo(const Misbehaviour& m, std::ostream* os) { *os << m.call.name << "_" << m.mode; }


std::vector<Misbehaviour> AllMisbehaviours()
{
    std::vector<Misbehaviour> all;
    for (const DialogCase& c : kDialogCases) {
        all.push_back({c, "fault", SIGSEGV});
        all.push_back({c, "throw", 0});
    }
    return all;
}

class UnsafeFaultCases : public OutsideCodeTest, public ::testing::WithParamInterface<Misbehaviour> {};

// The child of a death test runs the call; the parent reads what it left.
TEST_P(UnsafeFaultCases, TakesTheUnsafePathInOrder)
{
    const Misbehaviour& m = GetParam();
    const DialogCase& c = m.call;
    setenv("NIMLA_DIALOG_MODE", m.mode, 1);
    setenv("NIMLA_DIALOG_MS", "30", 1);
    NoteAndEndInHook();
    ShareStationWithDeathTestChild();
    EXPECT_EXIT(
        {
            StartAndCall(c);
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(42), "");

    const std::vector<std::string> hook = HookLines();
    ASSERT_EQ(hook.size(), 7u);
    EXPECT_EQ(hook[0], componentDir + "/" + c.file);
    EXPECT_EQ(hook[1], c.entry);
    EXPECT_EQ(hook[2], std::to_string(m.signal));
    // Only the exit's own question came before: the bench is made safe
    // before any window.
    EXPECT_EQ(hook[3], c.way == Way::Exit ? "1" : "0");
    EXPECT_EQ(hook[4], c.way == Way::Login ? "" : "login-op");
    EXPECT_EQ(hook[5], "report");
    // A confirmed exit leaves the line its end flag all the same.
    EXPECT_EQ(hook[6], c.way == Way::Exit ? "flag" : "no flag");

    const std::string report = ReadFile(FaultLog());
    EXPECT_NE(report.find(" library=" + componentDir + "/" + c.file + " entry=" + c.entry +
                          " signal=" + std::to_string(m.signal) + " address=0x"),
              std::string::npos)
        << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);

    const std::vector<std::string> calls = Calls();
    auto opened = std::find(calls.begin(), calls.end(), std::string(c.entry) + " dialog");
    ASSERT_NE(opened, calls.end());
    const std::vector<std::string> after(std::next(opened), calls.end());
    // The inverter and the port closed, and the abandoned library never
    // called again (no "returned", no ExtRelease, no ExtStop).
    const std::vector<std::string> safe =
        c.way == Way::Login ? std::vector<std::string>{} : std::vector<std::string>{"CloseFreb()", "CloseSerial()"};
    EXPECT_EQ(after, safe);
}

INSTANTIATE_TEST_SUITE_P(Entries, UnsafeFaultCases, ::testing::ValuesIn(AllMisbehaviours()),
                         [](const ::testing::TestParamInfo<Misbehaviour>& info) {
                             return std::string(info.param.call.name) + "_" + info.param.mode;
                         });

TEST_F(OutsideCodeTest, AFaultInsideTheLoaderTakesTheUnsafePath)
{
    Install(NIMLA_FIXTURE_LOAD_FAULT, "Brannoc.cal");
    NoteAndEndInHook();
    ShareStationWithDeathTestChild();
    EXPECT_EXIT(
        {
            Start();
            setenv("NIMLA_FIXTURE_LOAD_FAULT", "1", 1);
            window->Button(1001)->click();
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(42), "");
    const std::vector<std::string> hook = HookLines();
    ASSERT_EQ(hook.size(), 7u);
    EXPECT_EQ(hook[0], componentDir + "/Brannoc.cal");
    EXPECT_EQ(hook[1], "load");
    EXPECT_EQ(hook[2], std::to_string(SIGSEGV));
    EXPECT_EQ(hook[3], "0");
    EXPECT_EQ(hook[5], "report");
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"CloseFreb()", "CloseSerial()"}));
}

TEST_F(OutsideCodeTest, ADeviceLibraryFaultingInsideTheLoaderEndsTheStart)
{
    station["inverterLibPath"] = NIMLA_FIXTURE_INVERTER_LOAD_FAULT;
    NoteAndEndInHook();
    ShareStationWithDeathTestChild();
    EXPECT_EXIT(
        {
            Start();
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(42), "");
    const std::vector<std::string> hook = HookLines();
    ASSERT_EQ(hook.size(), 7u);
    EXPECT_EQ(hook[0], NIMLA_FIXTURE_INVERTER_LOAD_FAULT);
    EXPECT_EQ(hook[1], "load");
    EXPECT_EQ(hook[2], std::to_string(SIGSEGV));
    EXPECT_EQ(hook[3], "0");
    EXPECT_EQ(hook[4], "login-op");
    // The port of the serial library, loaded before it, is closed.
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "CloseSerial()");
}

TEST_F(OutsideCodeTest, WithoutAHookTheWindowEndsItsRun)
{
    setenv("NIMLA_DIALOG_MODE", "fault", 1);
    setenv("NIMLA_DIALOG_MS", "30", 1);
    ShareStationWithDeathTestChild();
    EXPECT_EXIT(
        {
            StartAndCall(kDialogCases[0]);
            const bool ended = window->EndedByUnsafeFault() && !window->isVisible();
            // What comes now is refused: nothing reaches a library any more.
            window->Button(1003)->click();
            window->OnStationMessage(0x46E, 5, 1);
            std::_Exit(ended && !window->ToolTimerActive() && boxes.Requests().empty() ? 43 : 1);
        },
        ::testing::ExitedWithCode(43), "");
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"CloseFreb()", "CloseSerial()"}));
}

}  // namespace
}  // namespace nimla::test
