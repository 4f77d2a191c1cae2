// The supervisor around the probe host (the real application object around a
// window that reports what reaches it): the restart after an unsafe fault the
// window hands over, the restart limit, the normal end, termination requests.
// No station here: the bench cannot be made safe, and the report goes to the
// state directory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <memory>
#include <string>

#include "tests/app/ChildProcess.h"

namespace nimla {
namespace {

using test::ChildProcess;
using namespace std::chrono_literals;

const QString kProbe = QStringLiteral(NIMLA_PROBE_HOST);

void EnsureCoreApplication()
{
    static int argc = 1;
    static char name[] = "app_process_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    char pair[3];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", c);
        hex += pair;
    }
    return hex;
}

class SupervisedProbe : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(runtime_.isValid());
        ASSERT_TRUE(state_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env_.insert(QStringLiteral("XDG_STATE_HOME"), state_.path());
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"NIMLA_PROBE_MINIMIZE", "NIMLA_SUPERVISE", "NIMLA_SYSTEM_DIR", "DISPLAY"})
            env_.remove(QString::fromLatin1(name));
    }

    std::unique_ptr<ChildProcess> Start(const QStringList& args = {})
    {
        auto child = std::make_unique<ChildProcess>(kProbe, args, env_);
        EXPECT_TRUE(child->Started());
        return child;
    }

    int Post(const QStringList& numbers)
    {
        ChildProcess sender(kProbe, QStringList{QStringLiteral("--post-message")} + numbers, env_);
        return sender.WaitForExit();
    }

    // The window process's id from its n-th "pid" line (1-based), 0 if none came.
    static qint64 WindowPid(ChildProcess& probe, int n, std::chrono::milliseconds timeout = 10s)
    {
        const QDeadlineTimer deadline(timeout);
        while (probe.CountLinesStartingWith("shown") < n && !deadline.hasExpired())
            probe.Pump(50);
        int seen = 0;
        for (const QString& line : probe.Lines())
            if (line.startsWith(u"pid ") && ++seen == n)
                return line.mid(4).toLongLong();
        return 0;
    }

    QByteArray FaultLog() const
    {
        QFile f(state_.filePath(QStringLiteral("nimla/CalibManagerFault.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir runtime_;
    QTemporaryDir state_;
    QProcessEnvironment env_;
};

// The window hands an unsafe fault over: its process ends with the restart
// status, and the next one is handed the notice and, on a plain start only,
// the operator's record (a placed start has its operator on the command line).
TEST_F(SupervisedProbe, UnsafeFaultHandOverRestartsWithTheNotice)
{
    const std::string notice = Hex("组件 Probe.cal 在 ExtShow 中出错(SIGSEGV),标定管理工具已重新启动。");
    const struct {
        QStringList args;
        std::string handoff;
    } cases[] = {
        {{}, "handoff 1 " + Hex("op7") + " 3 " + notice},
        {{"x", "1", "2", "300", "200"}, "handoff 0  -1 " + notice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        auto probe = Start(c.args);
        const qint64 first = WindowPid(*probe, 1);
        ASSERT_NE(0, first);
        EXPECT_EQ(0, probe->CountLinesStartingWith("handoff"));
        ASSERT_EQ(0, Post({QStringLiteral("0x11"), QStringLiteral("7"), QStringLiteral("3")}));
        const qint64 second = WindowPid(*probe, 2);
        ASSERT_NE(0, second) << probe->StandardError();
        EXPECT_NE(first, second);
        EXPECT_TRUE(probe->HasPrinted(c.handoff)) << probe->Lines().join(u'|').toStdString();
        EXPECT_FALSE(probe->HasPrinted("no supervisor"));
        EXPECT_TRUE(FaultLog().contains("ended abnormally: exit status 75, after the unsafe fault it reported"))
            << FaultLog().toStdString();
        // The new window listens: the station reaches it, and its normal end
        // ends the supervisor with its status.
        ASSERT_EQ(0, Post({QStringLiteral("0x10"), QStringLiteral("0"), QStringLiteral("0")}));
        EXPECT_EQ(0, probe->WaitForExit());
    }
}

// Without a supervisor the hand-over cannot happen: the call returns and the
// window ends its run.
TEST_F(SupervisedProbe, UnsupervisedWindowGetsTheHandOverBack)
{
    env_.insert(QStringLiteral("NIMLA_SUPERVISE"), QStringLiteral("0"));
    auto probe = Start();
    ASSERT_NE(0, WindowPid(*probe, 1));
    EXPECT_EQ(probe->Pid(), WindowPid(*probe, 1)) << "the window runs in a second process";
    ASSERT_EQ(0, Post({QStringLiteral("0x11"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_TRUE(probe->WaitForLine("no supervisor"));
    EXPECT_EQ(0, probe->WaitForExit());
}

// Killed three times within the minute: the supervisor stops and says so;
// each end is reported.
TEST_F(SupervisedProbe, ThirdKillWithinAMinuteEndsTheSupervisor)
{
    auto probe = Start();
    for (int n = 1; n <= 3; ++n) {
        const qint64 window = WindowPid(*probe, n);
        ASSERT_NE(0, window) << n;
        ASSERT_NE(probe->Pid(), window);
        ASSERT_EQ(0, ::kill(static_cast<pid_t>(window), SIGKILL));
    }
    EXPECT_EQ(128 + SIGKILL, probe->WaitForExit());
    EXPECT_EQ(3, probe->CountLinesStartingWith("shown"));
    const std::string err = probe->StandardError();
    EXPECT_NE(std::string::npos, err.find("ended abnormally 3 times within 60 s")) << err;
    EXPECT_EQ(3, FaultLog().count("ended abnormally: signal 9 (SIGKILL)")) << FaultLog().toStdString();
    EXPECT_TRUE(FaultLog().contains("plain start"));
    EXPECT_EQ(1, Post({QStringLiteral("0x46E"), QStringLiteral("1"), QStringLiteral("1")}));
}

// An exit before the window serves is the start-up giving up (the system
// does that when SysENV is missing): not started again, the status passed on.
TEST_F(SupervisedProbe, ExitBeforeTheWindowServesEndsTheSupervisor)
{
    env_.insert(QStringLiteral("NIMLA_PROBE_EXIT"), QStringLiteral("255"));
    test::NoLeakCheckAtExit(env_);
    auto probe = Start();
    EXPECT_EQ(255, probe->WaitForExit());
    EXPECT_TRUE(FaultLog().isEmpty()) << FaultLog().toStdString();
}

// A termination request to the supervisor goes on to the window and is final.
TEST_F(SupervisedProbe, TerminationRequestEndsBothWithoutARestart)
{
    auto probe = Start();
    const qint64 window = WindowPid(*probe, 1);
    ASSERT_NE(0, window);
    ASSERT_EQ(0, ::kill(static_cast<pid_t>(probe->Pid()), SIGTERM));
    EXPECT_EQ(128 + SIGTERM, probe->WaitForExit());
    EXPECT_EQ(1, probe->CountLinesStartingWith("shown"));
    EXPECT_TRUE(FaultLog().contains("ended on request, not started again")) << FaultLog().toStdString();
}

}  // namespace
}  // namespace nimla
