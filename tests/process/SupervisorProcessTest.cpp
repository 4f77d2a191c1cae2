// The real NimlaCalibManager under its supervisor, on a station of its own
// with the bench simulator behind the station's device libraries. The tool
// component is a screen that runs a modal dialog of its own, sets the rollers
// turning through the inverter and then ends as a test tells it to (abort,
// a faulting thread of its own, exit). What the operator would see is read
// from outside: the simulator's state file, the window process and its
// command line, the fault log, the component's call log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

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
    static char name[] = "supervisor_process_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The processes whose parent is `parent` (the supervisor has one: the window).
std::vector<qint64> Children(qint64 parent)
{
    std::vector<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        // After the name: state, then the parent's id. A zombie is gone already.
        if (fields.size() > 1 && fields[0] != "Z" && fields[1].toLongLong() == parent)
            found.push_back(pid);
    }
    return found;
}

class SupervisedManager : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(root_.isValid());
        const QString run = root_.filePath(QStringLiteral("run"));
        for (const char* dir : {"run", "calib", "components", "bench", "state"})
            ASSERT_TRUE(QDir().mkpath(root_.filePath(QString::fromLatin1(dir))));
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        log_ = root_.filePath(QStringLiteral("calls.log"));
        modeFile_ = root_.filePath(QStringLiteral("mode"));
        benchState_ = root_.filePath(QStringLiteral("bench/bench-state.ini"));
        faultLog_ = root_.filePath(QStringLiteral("calib/CalibManagerFault.log"));
        SetMode("return");

        simulator_.setProgram(QStringLiteral(NIMLA_SIMULATOR));
        simulator_.setArguments({QStringLiteral("--dir"), root_.filePath(QStringLiteral("bench")),
                                 QStringLiteral("--dyno"), QStringLiteral("COM6"), QStringLiteral("--inverter"),
                                 QStringLiteral("COM7"), QStringLiteral("--exit-with-parent")});
        simulator_.start();
        ASSERT_TRUE(simulator_.waitForStarted(10000));
        QByteArray out;
        const QDeadlineTimer ready(10s);
        while (!out.contains("ready\n") && !ready.hasExpired() && simulator_.waitForReadyRead(200))
            out += simulator_.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();

        QFile station(root_.filePath(QStringLiteral("station.ini")));
        ASSERT_TRUE(station.open(QIODevice::WriteOnly));
        station.write(QStringLiteral("[SysEnv]\n"
                                     "calibDataDir=%1/calib\n"
                                     "componentDir=%1/components\n"
                                     "toolComponentPath=%2\n"
                                     "loginComponentPath=%2\n"
                                     "toolScreenText=process\n"
                                     "serialLibPath=%3\n"
                                     "inverterLibPath=%4\n"
                                     "dynoPortSettings=COM6,9600,NONE,8,1\n"
                                     "inverterPortSettings=COM7,9600,NONE,8,1\n")
                          .arg(root_.path(), QStringLiteral(NIMLA_SCREEN_COMPONENT),
                               QStringLiteral(NIMLA_DYNO_SERIAL_LIB), QStringLiteral(NIMLA_INVERTER_LIB))
                          .toUtf8());
        station.close();

        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
        env_.insert(QStringLiteral("XDG_STATE_HOME"), root_.filePath(QStringLiteral("state")));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("NIMLA_SYSTEM_DIR"), QStringLiteral(NIMLA_STANDIN_SYSENV_DIR));
        env_.insert(QStringLiteral("NIMLA_STATION_FILE"), station.fileName());
        env_.insert(QStringLiteral("NIMLA_PORT_MAP"), root_.filePath(QStringLiteral("bench/ports.ini")));
        env_.insert(QStringLiteral("NIMLA_PROCESS_CALL_LOG"), log_);
        env_.insert(QStringLiteral("NIMLA_SCREEN_MODE_FILE"), modeFile_);
        env_.insert(QStringLiteral("NIMLA_SCREEN_INVERTER_LIB"), QStringLiteral(NIMLA_INVERTER_LIB));
        env_.insert(QStringLiteral("NIMLA_SCREEN_INVERTER_PORT"), QStringLiteral("COM7"));
        env_.remove(QStringLiteral("NIMLA_SUPERVISE"));
        env_.remove(QStringLiteral("DISPLAY"));
        env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }

    void TearDown() override
    {
        simulator_.terminate();
        simulator_.waitForFinished(5000);
    }

    void SetMode(const char* mode)
    {
        QFile f(modeFile_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(mode);
    }

    static QStringList Placed()
    {
        return {QStringLiteral("0"), QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("900"),
                QStringLiteral("700"), QStringLiteral("3"), QStringLiteral("demo"), QStringLiteral("D01")};
    }

    std::unique_ptr<ChildProcess> Start(const QStringList& args)
    {
        auto child = std::make_unique<ChildProcess>(kManager, args, env_);
        EXPECT_TRUE(child->Started());
        return child;
    }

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

    int CountLine(const std::string& wanted) const
    {
        int n = 0;
        for (const QByteArray& line : ReadAll(log_).split('\n'))
            n += line.toStdString() == wanted;
        return n;
    }

    bool WaitForLine(const std::string& wanted, int before, std::chrono::milliseconds timeout = 10s) const
    {
        const QDeadlineTimer deadline(timeout);
        while (CountLine(wanted) <= before) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // A tool request is taken (the channel listens once the window serves)
    // and the component's screen comes up.
    bool Serves(ChildProcess& program, int function)
    {
        const std::string line =
            std::string("ExtPrintScreen ") + kToolFunctionNames[static_cast<std::size_t>(function - 1)];
        const int before = CountLine(line);
        const QDeadlineTimer deadline(15s);
        while (program.Running() && !deadline.hasExpired()) {
            if (PostTool(function) == 0)
                return WaitForLine(line, before);
            QThread::msleep(50);
        }
        return false;
    }

    qint64 WindowProcess(ChildProcess& supervisor, qint64 other = 0, std::chrono::milliseconds timeout = 10s)
    {
        const QDeadlineTimer deadline(timeout);
        while (!deadline.hasExpired()) {
            supervisor.Pump();
            for (qint64 pid : Children(supervisor.Pid()))
                if (pid != other)
                    return pid;
            QThread::msleep(20);
        }
        return 0;
    }

    std::string BenchValue(const char* key) const
    {
        const QByteArray wanted = QByteArray(key) + '=';
        for (const QByteArray& line : ReadAll(benchState_).split('\n'))
            if (line.startsWith(wanted))
                return line.mid(wanted.size()).trimmed().toStdString();
        return std::string();
    }

    static bool Gone(qint64 pid)
    {
        const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        return stat.isEmpty() || (close > 0 && stat.mid(close + 2, 1) == "Z");
    }

    QTemporaryDir root_;
    QString log_, modeFile_, benchState_, faultLog_;
    QProcess simulator_;
    QProcessEnvironment env_;
};

struct EndCase {
    const char* mode;
    bool placed;
    const char* reported;  // in the supervisor's fault report line
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.mode << (c.placed ? " on a placed start" : " on a plain start");
}

class ComponentEndsTheManager : public SupervisedManager, public testing::WithParamInterface<EndCase> {};

// The component ends the whole process from inside its own dialog. The
// supervisor stops the rollers through the inverter library, before anything
// else and without waiting on the window (the bound below is a shared test
// machine's, not the bench's), reports it, and the window comes back from the same command line
// (a placed start: the same placement; a plain start asks for the login
// again) and serves.
TEST_P(ComponentEndsTheManager, RollersStopAndTheWindowComesBack)
{
    const EndCase c = GetParam();
    if (std::string(c.mode) == "exit")
        test::NoLeakCheckAtExit(env_);
    auto supervisor = Start(c.placed ? Placed() : QStringList{});
    ASSERT_TRUE(Serves(*supervisor, 1)) << supervisor->StandardError();
    const qint64 window = WindowProcess(*supervisor);
    ASSERT_NE(0, window);
    const QByteArray commandLine = ReadAll(QStringLiteral("/proc/%1/cmdline").arg(window));
    EXPECT_EQ(c.placed ? 0 : 1, CountLine("ExtDoModal"));

    SetMode(c.mode);
    const int rates = CountLine("rate 50.0");
    ASSERT_EQ(0, PostTool(2));
    ASSERT_TRUE(WaitForLine("rate 50.0", rates)) << "the screen did not set the rollers turning";
    ASSERT_EQ("50.0", BenchValue("Rate"));

    const QDeadlineTimer ends(10s);
    while (!Gone(window) && !ends.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(Gone(window)) << "the component did not end the manager";
    const QDeadlineTimer stop(10s);
    while (BenchValue("Rate") != "0.0" && !stop.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ("0.0", BenchValue("Rate")) << "the inverter still drives the rollers 10 s after the end";

    SetMode("return");
    const qint64 next = WindowProcess(*supervisor, window);
    ASSERT_NE(0, next) << supervisor->StandardError();
    EXPECT_EQ(commandLine, ReadAll(QStringLiteral("/proc/%1/cmdline").arg(next)));
    EXPECT_TRUE(Serves(*supervisor, 3)) << supervisor->StandardError();
    EXPECT_EQ(c.placed ? 0 : 2, CountLine("ExtDoModal")) << "a plain start must ask for the login again";

    // The window was inside the tool component's ExtPrintScreen: the report
    // and the supervisor's word name it, where nothing in the window could.
    const QByteArray report = ReadAll(faultLog_);
    EXPECT_TRUE(report.contains(QByteArray("manager (") + (c.placed ? "placed" : "plain") +
                                " start) ended abnormally: " + c.reported + " library=" + NIMLA_SCREEN_COMPONENT))
        << report.toStdString();
    const std::string component = QFileInfo(QStringLiteral(NIMLA_SCREEN_COMPONENT)).fileName().toStdString();
    EXPECT_NE(std::string::npos, supervisor->StandardError().find(std::string(c.reported) + ", inside " + component))
        << supervisor->StandardError();
    EXPECT_TRUE(supervisor->Running());
}

INSTANTIATE_TEST_SUITE_P(Ends, ComponentEndsTheManager,
                         testing::Values(EndCase{"abort", true, "signal 6 (SIGABRT)"},
                                         EndCase{"thread", true, "signal 11 (SIGSEGV)"},
                                         EndCase{"exit", true, "exit status 0"},
                                         EndCase{"abort", false, "signal 6 (SIGABRT)"},
                                         EndCase{"thread", false, "signal 11 (SIGSEGV)"}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.mode) + (info.param.placed ? "Placed" : "Plain");
                         });

// A processor fault inside the component's own dialog cannot be recovered
// from in the window's process: the window makes the bench safe and hands
// the operator over, and the new window serves without asking for the login
// again, telling which component faulted.
TEST_F(SupervisedManager, FaultInsideTheDialogKeepsTheOperatorLoggedIn)
{
    auto supervisor = Start({});
    ASSERT_TRUE(Serves(*supervisor, 1)) << supervisor->StandardError();
    const qint64 window = WindowProcess(*supervisor);
    ASSERT_NE(0, window);
    SetMode("fault");
    ASSERT_EQ(0, PostTool(2));
    const QDeadlineTimer ends(10s);
    while (!Gone(window) && !ends.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(Gone(window)) << "the window's process went on after the fault";
    const QDeadlineTimer stop(2s);
    while (BenchValue("Rate") != "0.0" && !stop.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ("0.0", BenchValue("Rate"));
    SetMode("return");
    ASSERT_NE(0, WindowProcess(*supervisor, window));
    EXPECT_TRUE(Serves(*supervisor, 3)) << supervisor->StandardError();
    EXPECT_EQ(1, CountLine("ExtDoModal")) << "the operator had to log in again";
    EXPECT_TRUE(ReadAll(faultLog_).contains("exit status 75, after the unsafe fault it reported"))
        << ReadAll(faultLog_).toStdString();
}

// Three abnormal ends within a minute: the supervisor stops starting the
// manager, says so, and ends.
TEST_F(SupervisedManager, ThreeAbnormalEndsWithinAMinuteStopTheRestarts)
{
    auto supervisor = Start(Placed());
    qint64 window = 0;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        SetMode("return");
        ASSERT_TRUE(Serves(*supervisor, round)) << supervisor->StandardError();
        window = WindowProcess(*supervisor);
        ASSERT_NE(0, window);
        SetMode("abort");
        ASSERT_EQ(0, PostTool(4));
        const QDeadlineTimer ends(10s);
        while (!Gone(window) && !ends.hasExpired())
            QThread::msleep(10);
        ASSERT_TRUE(Gone(window));
    }
    EXPECT_EQ(128 + SIGABRT, supervisor->WaitForExit(10s));
    const std::string err = supervisor->StandardError();
    EXPECT_NE(std::string::npos, err.find("ended abnormally 3 times within 60 s")) << err;
    EXPECT_NE(std::string::npos, err.find("not starting it again")) << err;
    EXPECT_TRUE(ReadAll(faultLog_).contains("3 abnormal ends within 60 s, not started again"))
        << ReadAll(faultLog_).toStdString();
    EXPECT_EQ(1, PostTool(1)) << "a manager still serves";
}

// The window process killed outright comes back from its supervisor; the
// supervisor killed outright takes the window with it, and the next start
// comes up over what both left behind.
TEST_F(SupervisedManager, RealProgramComesUpAgainAfterSigkill)
{
    auto supervisor = Start(Placed());
    ASSERT_TRUE(Serves(*supervisor, 1)) << supervisor->StandardError();
    const qint64 window = WindowProcess(*supervisor);
    ASSERT_NE(0, window);
    ASSERT_EQ(0, ::kill(static_cast<pid_t>(window), SIGKILL));
    const qint64 next = WindowProcess(*supervisor, window);
    ASSERT_NE(0, next);
    EXPECT_TRUE(Serves(*supervisor, 2)) << supervisor->StandardError();
    EXPECT_TRUE(ReadAll(faultLog_).contains("ended abnormally: signal 9 (SIGKILL)"));

    supervisor->Kill();
    const QDeadlineTimer gone(5s);
    while (!Gone(next) && !gone.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(Gone(next)) << "the window outlived its supervisor";
    EXPECT_EQ(1, PostTool(1)) << "a killed instance still took a message";

    auto again = Start(Placed());
    EXPECT_TRUE(Serves(*again, 12)) << again->StandardError();
}

// While the login is up nobody reaches the window: a tool request finds no
// listener, and a second start ends at once without a window.
TEST_F(SupervisedManager, NothingReachesTheWindowBeforeTheLoginEnded)
{
    SetMode("hold");
    auto supervisor = Start({});
    ASSERT_TRUE(WaitForLine("ExtDoModal", 0)) << supervisor->StandardError();
    EXPECT_EQ(1, PostTool(5));
    auto second = Start({});
    EXPECT_EQ(0, second->WaitForExit(5s)) << second->StandardError();
    QThread::msleep(300);
    EXPECT_EQ(0, CountLine("ExtPrintScreen " + std::string(kToolFunctionNames[4])));
    EXPECT_EQ(1, CountLine("ExtDoModal"));
    EXPECT_TRUE(supervisor->Running());
}

}  // namespace
}  // namespace nimla
