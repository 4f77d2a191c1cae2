// The real NimlaCalibManager as processes on a station of its own: the
// stand-in SysENV reading a station file in a temporary directory, the
// station's device libraries, and a tool component that records every entry
// it is called at (and faults in every one of them on request). Placed
// starts, so no login screen stands in the way; offscreen.
//
// Whether a program serves its operator is seen from outside the way the
// line's other programs see it: a tool message sent over the station channel
// makes the window run the tool component, whose calls land in the log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

#include "app/StationMessage.h"
#include "manager/FunctionTables.h"
#include "tests/app/ChildProcess.h"

namespace nimla {
namespace {

using test::ChildProcess;
using namespace std::chrono_literals;

const QString kManager = QStringLiteral(NIMLA_MANAGER);

void EnsureCoreApplication()
{
    static int argc = 1;
    static char name[] = "process_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The log line of the tool screen a tool request asks for (GBK, as the
// window hands the name to the component).
std::string ScreenLine(int function)
{
    return std::string("ExtPrintScreen ") + kToolFunctionNames[static_cast<std::size_t>(function - 1)];
}

class ManagerProcess : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(root_.isValid());
        const QString run = root_.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(run));
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(root_.filePath(QStringLiteral("calib"))));
        ASSERT_TRUE(QDir().mkpath(root_.filePath(QStringLiteral("components"))));
        log_ = root_.filePath(QStringLiteral("calls.log"));
        socket_ = run + QStringLiteral("/NimlaCalibManager.sock");

        QFile station(root_.filePath(QStringLiteral("station.ini")));
        ASSERT_TRUE(station.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral(
                                 "[SysEnv]\n"
                                 "calibDataDir=%1/calib\n"
                                 "componentDir=%1/components\n"
                                 "toolComponentPath=%2\n"
                                 "toolScreenText=process\n"
                                 "serialLibPath=%3\n"
                                 "inverterLibPath=%4\n"
                                 "benchLibPath=%5\n"
                                 "smokeBenchLibPath=%6\n"
                                 "dynoPortSettings=COM6,9600,NONE,8,1\n"
                                 "inverterPortSettings=COM7,9600,NONE,8,1\n")
                                 .arg(root_.path(), QStringLiteral(NIMLA_PROCESS_COMPONENT),
                                      QStringLiteral(NIMLA_DYNO_SERIAL_LIB), QStringLiteral(NIMLA_INVERTER_LIB),
                                      QStringLiteral(NIMLA_GAS_BENCH_LIB), QStringLiteral(NIMLA_SMOKE_BENCH_LIB));
        station.write(text.toUtf8());
        station.close();

        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("NIMLA_SYSTEM_DIR"), QStringLiteral(NIMLA_STANDIN_SYSENV_DIR));
        env_.insert(QStringLiteral("NIMLA_STATION_FILE"), station.fileName());
        env_.insert(QStringLiteral("NIMLA_PROCESS_CALL_LOG"), log_);
        env_.remove(QStringLiteral("NIMLA_PROCESS_FAULT"));
    }

    std::unique_ptr<ChildProcess> Start()
    {
        const QStringList placed{QStringLiteral("-1"), QStringLiteral("0"),    QStringLiteral("0"),
                                 QStringLiteral("800"), QStringLiteral("600"), QStringLiteral("3"),
                                 QStringLiteral("demo"), QStringLiteral("D01")};
        auto child = std::make_unique<ChildProcess>(kManager, placed, env_);
        EXPECT_TRUE(child->Started());
        return child;
    }

    // The program's own sender: 0 delivered, 1 no instance runs.
    int PostTool(int function)
    {
        QProcess sender;
        sender.setProcessEnvironment(env_);
        sender.start(kManager, {QStringLiteral("--post-message"), QStringLiteral("0x46E"), QStringLiteral("1"),
                                QString::number(function)});
        if (!sender.waitForFinished(10000))
            return -1;
        return sender.exitStatus() == QProcess::NormalExit ? sender.exitCode() : -1;
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return lines;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                lines.emplace_back(line.constData(), static_cast<std::size_t>(line.size()));
        return lines;
    }

    int CountLine(const std::string& wanted) const
    {
        int n = 0;
        for (const std::string& line : LogLines())
            n += line == wanted;
        return n;
    }

    // Waits until the log holds more than `before` lines equal to `wanted`.
    bool WaitForLine(const std::string& wanted, int before, std::chrono::milliseconds timeout = 10s) const
    {
        const QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired()) {
            if (CountLine(wanted) > before)
                return true;
            QThread::msleep(20);
        }
        return CountLine(wanted) > before;
    }

    // Sends a tool request until the window takes it (the channel opens once
    // the window is built), then waits for the tool screen it asks for.
    bool Serves(ChildProcess& program, int function)
    {
        const std::string line = ScreenLine(function);
        const int before = CountLine(line);
        const QDeadlineTimer deadline(15s);
        while (program.Running() && !deadline.hasExpired()) {
            if (PostTool(function) == 0)
                return WaitForLine(line, before);
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir root_;
    QString log_;
    QString socket_;
    QProcessEnvironment env_;
};

// Twenty placed starts at once: one of them holds the mark and opens the
// window, the other nineteen hand over and end at once without one.
TEST_F(ManagerProcess, TwentySimultaneousStartsLeaveOneServingWindow)
{
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (int i = 0; i < 20; ++i)
        starts.push_back(Start());

    int ended = 0;
    const QDeadlineTimer deadline(20s);
    while (ended < 19 && !deadline.hasExpired()) {
        ended = 0;
        for (auto& s : starts) {
            s->Pump();
            ended += !s->Running();
        }
        QThread::msleep(20);
    }
    ASSERT_EQ(19, ended);
    QThread::msleep(500);  // none of the nineteen was merely slow
    ChildProcess* window = nullptr;
    for (auto& s : starts) {
        if (s->Running()) {
            EXPECT_EQ(nullptr, window) << "two processes kept running";
            window = s.get();
        } else {
            EXPECT_EQ(0, s->WaitForExit(1s)) << s->StandardError();
        }
    }
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(Serves(*window, 3)) << window->StandardError();
    // One window took the request: the tool component ran once.
    EXPECT_EQ(1, CountLine("ExtUseDB"));
}

// A program killed outright leaves its socket file and lock file behind; the
// next start must come up over them, every time.
TEST_F(ManagerProcess, AfterSigkillTheNextStartComesUp)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto program = Start();
        ASSERT_TRUE(Serves(*program, 1 + round)) << program->StandardError();
        program->Kill();
        EXPECT_TRUE(QFile::exists(socket_));
        EXPECT_EQ(1, PostTool(1)) << "a killed instance still took a message";
    }
    auto last = Start();
    EXPECT_TRUE(Serves(*last, 12)) << last->StandardError();
}

// A tool component that faults at every entry it exports: each of the
// window's calls into it comes back, the library is released, and the window
// goes on taking requests and serving the next start's hand-over.
TEST_F(ManagerProcess, ComponentFaultingInEveryEntryLeavesTheHostServing)
{
    env_.insert(QStringLiteral("NIMLA_PROCESS_FAULT"), QStringLiteral("1"));
    auto program = Start();
    for (int function : {2, 5, 9}) {
        SCOPED_TRACE(function);
        ASSERT_TRUE(Serves(*program, function)) << program->StandardError();
        // The calls after the faulting ones were made too, down to the release.
        ASSERT_TRUE(WaitForLine("ExtRelease", CountLine("ExtRelease") - 1));
        EXPECT_TRUE(program->Running());
    }
    const std::vector<std::string> expected{"ExtUseDB", "ExtInit", ScreenLine(2), "ExtRelease",
                                            "ExtUseDB", "ExtInit", ScreenLine(5), "ExtRelease",
                                            "ExtUseDB", "ExtInit", ScreenLine(9), "ExtRelease"};
    EXPECT_EQ(expected, LogLines());

    auto second = Start();
    EXPECT_EQ(0, second->WaitForExit(5s)) << second->StandardError();
    EXPECT_TRUE(program->Running()) << program->StandardError();
}

// Ten thousand tool requests in one burst over the channel: the window reads
// them all, runs the last one asked for, and still answers at once.
TEST_F(ManagerProcess, BurstOfToolMessagesRunsTheLastAndStaysResponsive)
{
    auto program = Start();
    ASSERT_TRUE(Serves(*program, 1)) << program->StandardError();

    constexpr int kFrames = 10000;
    constexpr int kLast = 11;
    QByteArray burst;
    burst.reserve(kFrames * static_cast<qsizetype>(kStationFrameSize));
    for (int i = 0; i < kFrames; ++i) {
        StationMessage msg;
        msg.kind = StationMessageKind::WindowMessage;
        msg.message = kToolMessage;
        msg.wParam = 1 + i % 6;
        msg.lParam = i + 1 == kFrames ? kLast : 1 + i % 10;  // never 11 before the last
        unsigned char frame[kStationFrameSize];
        ASSERT_TRUE(EncodeStationMessage(msg, frame));
        burst.append(reinterpret_cast<const char*>(frame), static_cast<qsizetype>(kStationFrameSize));
    }
    QLocalSocket socket;
    socket.connectToServer(socket_);
    ASSERT_TRUE(socket.waitForConnected(5000)) << socket.errorString().toStdString();
    socket.write(burst);
    while (socket.bytesToWrite() > 0) {
        ASSERT_TRUE(socket.waitForBytesWritten(10000)) << socket.errorString().toStdString();
        program->Pump();
    }
    socket.disconnectFromServer();

    ASSERT_TRUE(WaitForLine(ScreenLine(kLast), 0, 30s)) << program->StandardError();
    // Nothing asked for after the last request ran.
    QThread::msleep(300);
    std::vector<std::string> screens;
    for (const std::string& line : LogLines())
        if (line.rfind("ExtPrintScreen", 0) == 0)
            screens.push_back(line);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(ScreenLine(kLast), screens.back());
    EXPECT_EQ(1, CountLine(ScreenLine(kLast)));

    // Responsive: a request from another program is served as before.
    EXPECT_TRUE(Serves(*program, 12));
    EXPECT_TRUE(program->Running());
}

}  // namespace
}  // namespace nimla
