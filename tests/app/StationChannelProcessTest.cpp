// The application object as processes: the probe host (the real application
// object around a window that reports what reaches it) and the real program,
// each run in a private runtime directory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "app/StationMessage.h"
#include "platform/InstanceMark.h"
#include "tests/app/ChildProcess.h"

namespace nimla {
namespace {

using test::ChildProcess;
using namespace std::chrono_literals;

// Both paths come from build definitions. RuntimeFile derives the socket and lock names from their
// base names, so renaming a program moves the files these tests look for.
const QString kProbe = QStringLiteral(NIMLA_PROBE_HOST);
const QString kManager = QStringLiteral(NIMLA_MANAGER);

// The local sockets used by the tests need an application object. The static locals build it once,
// on the first call, and keep argc and argv alive as long as the application, which refers to them
// for its whole life.
void EnsureCoreApplication()
{
    static int argc = 1;
    static char name[] = "app_process_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// The buffer has exactly the frame size before encoding, because the encoder writes into it
// directly. A failed encoding marks the test as failed but still returns the buffer.
QByteArray Frame(const StationMessage& msg)
{
    QByteArray f(static_cast<qsizetype>(kStationFrameSize), '\0');
    EXPECT_TRUE(EncodeStationMessage(msg, reinterpret_cast<unsigned char*>(f.data())));
    return f;
}

QByteArray WindowFrame(std::uint32_t m, std::int64_t w, std::int64_t l)
{
    StationMessage msg;
    msg.kind = StationMessageKind::WindowMessage;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    return Frame(msg);
}

// Gives each test its own runtime and state directories and an environment that is handed to every
// child it starts. Tests edit env_ between starts to run one child under other settings than the
// next. The directories are members, so they outlive the child objects that are local to a test
// body.
class StationProcess : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ASSERT_TRUE(runtime_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        // The private runtime directory keeps sockets and marks away from a manager that may be
        // running for the same user, and from the other tests.
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("XDG_STATE_HOME"), state_.path());
        // The shell that runs the tests may have these set, and they would reach every child
        // through the system environment; a test that wants one inserts it itself.
        env_.remove(QStringLiteral("NIMLA_PROBE_MINIMIZE"));
        env_.remove(QStringLiteral("NIMLA_SUPERVISE"));
        env_.remove(QStringLiteral("NIMLA_SYSTEM_DIR"));
    }

    // The last extension of the program's name is dropped and the suffix added, so a program
    // /x/host with ".sock" gives host.sock in the runtime directory. This must agree with the name
    // the application forms, or the checks for a missing file would pass for the wrong reason.
    QString RuntimeFile(const QString& program, const char* suffix) const
    {
        return runtime_.path() + u'/' + QFileInfo(program).completeBaseName() + QLatin1String(suffix);
    }

    std::unique_ptr<ChildProcess> Start(const QString& program, const QStringList& args = {})
    {
        auto child = std::make_unique<ChildProcess>(program, args, env_);
        EXPECT_TRUE(child->Started());
        return child;
    }

    // A probe whose window is up and whose channel listens.
    std::unique_ptr<ChildProcess> StartProbe(const QStringList& args = {})
    {
        auto probe = Start(kProbe, args);
        EXPECT_TRUE(probe->WaitForLine("shown"));
        return probe;
    }

    // Runs a sender to its end and returns its exit status. The tests expect 0 for a delivered
    // message, 1 when no instance runs and 2 for malformed arguments. The sender finds its target
    // through env_, so that must still lead to the runtime place in which the target was started.
    int PostMessage(const QString& program, const QStringList& numbers, std::string* err = nullptr)
    {
        ChildProcess sender(program, QStringList{QStringLiteral("--post-message")} + numbers, env_);
        const int rc = sender.WaitForExit();
        if (err != nullptr)
            *err = sender.StandardError();
        return rc;
    }

    // Ends a probe the way the manager ends: its modal run returns.
    void Close(ChildProcess& probe)
    {
        // The message goes to whichever instance env_ leads to, not to the object passed in; that
        // object is only waited for. The second expectation also requires a normal end with status
        // 0.
        EXPECT_EQ(0, PostMessage(kProbe, {QStringLiteral("0x10"), QStringLiteral("0"), QStringLiteral("0")}));
        EXPECT_EQ(0, probe.WaitForExit());
    }

    QTemporaryDir runtime_;
    QTemporaryDir state_;
    QProcessEnvironment env_;
};

TEST_F(StationProcess, SecondStartEndsWithoutWindowAndRestoresTheFirst)
{
    env_.insert(QStringLiteral("NIMLA_PROBE_MINIMIZE"), QStringLiteral("1"));
    auto first = StartProbe();
    // The first window has to be minimized before the second start; otherwise the later "state
    // normal" would prove nothing about a restore.
    ASSERT_TRUE(first->WaitForLine("state minimized"));
    env_.remove(QStringLiteral("NIMLA_PROBE_MINIMIZE"));

    // The arguments are there to be noticed: a probe that builds its window prints them as "arg"
    // lines, so a count of zero shows that the second start stopped before that.
    auto second = Start(kProbe, {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2"),
                                 QStringLiteral("3"), QStringLiteral("4")});
    EXPECT_EQ(0, second->WaitForExit(5s));
    EXPECT_EQ(0, second->CountLinesStartingWith("arg")) << "the second start built a window";
    EXPECT_FALSE(second->HasPrinted("shown"));
    EXPECT_TRUE(first->WaitForLine("state normal")) << "the first was not restored";
    Close(*first);
    EXPECT_FALSE(QFileInfo::exists(RuntimeFile(kProbe, ".sock"))) << "a clean end left its socket";
}

TEST_F(StationProcess, TwentySimultaneousStartsGiveOneWindow)
{
    std::vector<std::unique_ptr<ChildProcess>> starts;
    for (int i = 0; i < 20; ++i)
        starts.push_back(Start(kProbe));
    int ended = 0;
    ChildProcess* survivor = nullptr;
    for (auto& p : starts) {
        // Each start that ends with status 0 within three seconds counts as turned away, and
        // anything else becomes the survivor. Two windows that stay up would give 18 instead of
        // 19, so keeping only the last survivor hides nothing.
        if (p->WaitForExit(3s) == 0)
            ++ended;
        else
            survivor = p.get();
    }
    EXPECT_EQ(19, ended);
    ASSERT_NE(nullptr, survivor);
    EXPECT_TRUE(survivor->WaitForLine("shown"));
    // Counted over all twenty starts and not just the survivor, so that one which showed a window
    // briefly and then ended is caught too.
    int windows = 0;
    for (auto& p : starts)
        windows += p->CountLinesStartingWith("shown");
    EXPECT_EQ(1, windows);
    Close(*survivor);
}

TEST_F(StationProcess, AfterTheFirstIsKilledANewStartComesUp)
{
    auto first = StartProbe();
    first->Kill();
    // The killed instance could not clean up: the next start must cope.
    ASSERT_TRUE(QFileInfo::exists(RuntimeFile(kProbe, ".sock")));

    auto next = Start(kProbe);
    ASSERT_TRUE(next->WaitForLine("shown")) << "a stale mark or socket kept the new start out";
    // A window alone does not prove that the new instance took over the old socket, so a message
    // is sent through it. 0x46E is 1134 in decimal, which is how the probe prints it.
    EXPECT_EQ(0, PostMessage(kProbe, {QStringLiteral("0x46E"), QStringLiteral("100"), QStringLiteral("0")}));
    EXPECT_TRUE(next->WaitForLine("message 1134 100 0")) << "the new start does not listen";
    Close(*next);
}

// A regular file where the socket would go is somebody's: it stays, the
// window still comes up, and standard error says the channel is deaf.
TEST_F(StationProcess, AFileAtTheSocketPathIsKeptAndTheDeafChannelSaid)
{
    const QString socket = RuntimeFile(kProbe, ".sock");
    {
        QFile f(socket);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    auto probe = StartProbe();
    QFile f(socket);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    // Killed and not closed through Close, because that helper posts a message and this probe has
    // no listening channel to receive it.
    probe->Kill();
    const std::string err = probe->StandardError();
    EXPECT_NE(err.find("the message channel cannot listen at " + socket.toStdString()), std::string::npos) << err;
}

// With no XDG_RUNTIME_DIR and another user's /tmp/nimla-<uid> made first,
// the manager goes to a private place under the home: a second start still
// finds the first, and messages still reach it.
TEST_F(StationProcess, ASquattedTemporaryPlaceFallsBackToTheHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a directory of another owner needs the superuser";
    const QString tmp = runtime_.path() + QStringLiteral("/tmp");
    const QString home = runtime_.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray squatted = QFile::encodeName(tmp + QStringLiteral("/nimla-") + QString::number(::geteuid()));
    ASSERT_EQ(::mkdir(squatted.constData(), 0700), 0);
    // mkdir's mode is cut by the umask, so the wide-open mode is set separately. The owner changes
    // in the next step to a uid that is not the superuser this test runs as.
    ASSERT_EQ(::chmod(squatted.constData(), 0777), 0);
    ASSERT_EQ(::chown(squatted.constData(), 4242, 4242), 0);
    // The sender and both probes share this environment, so each has to work out the same fallback
    // by itself; if one chose differently, the second start or the message would miss the first
    // instance.
    env_.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env_.insert(QStringLiteral("TMPDIR"), tmp);
    env_.insert(QStringLiteral("HOME"), home);

    auto first = StartProbe();
    auto second = Start(kProbe);
    EXPECT_EQ(0, second->WaitForExit(5s));
    EXPECT_FALSE(second->HasPrinted("shown"));
    EXPECT_EQ(0, PostMessage(kProbe, {QStringLiteral("0x46E"), QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_TRUE(first->WaitForLine("message 1134 2 5"));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.nimla-runtime/") +
                                  QFileInfo(kProbe).completeBaseName() + QStringLiteral(".sock")));
    Close(*first);
    // The owner is set back before runtime_, which contains this directory, removes its tree.
    ASSERT_EQ(::chown(squatted.constData(), ::geteuid(), ::getegid()), 0);
}

TEST_F(StationProcess, PostedMessagesReachTheHandler)
{
    struct Case {
        QStringList numbers;
        const char* line;
    };
    // The probe prints signed decimal whatever form was typed: 0x7fffffffffffffff comes back as
    // 9223372036854775807 and 0xFFFFFFFFFFFFFFFF as -1. The expected lines all differ, so a row
    // cannot be satisfied by the line of an earlier one.
    const Case cases[] = {
        {{"0x46E", "2", "5"}, "message 1134 2 5"},
        {{"1134", "-1", "0x7fffffffffffffff"}, "message 1134 -1 9223372036854775807"},
        {{"0X46e", "0xFFFFFFFFFFFFFFFF", "-9223372036854775808"}, "message 1134 -1 -9223372036854775808"},
        {{"7", "0", "0"}, "message 7 0 0"},  // the window decides what a number means
    };
    auto probe = StartProbe();
    for (const Case& c : cases) {
        EXPECT_EQ(0, PostMessage(kProbe, c.numbers)) << c.line;
        EXPECT_TRUE(probe->WaitForLine(c.line)) << c.line;
    }
    Close(*probe);
}

TEST_F(StationProcess, SenderWithoutInstanceFailsAndTakesNoMark)
{
    std::string err;
    EXPECT_EQ(1, PostMessage(kProbe, {QStringLiteral("0x46E"), QStringLiteral("2"), QStringLiteral("5")}, &err));
    EXPECT_NE(std::string::npos, err.find("no running instance")) << err;
    // A sender that took the mark, even for a moment, could make a manager starting just then
    // believe that another instance is running.
    EXPECT_FALSE(QFileInfo::exists(RuntimeFile(kProbe, ".lock"))) << "the sender took the instance mark";
    EXPECT_FALSE(QFileInfo::exists(RuntimeFile(kProbe, ".sock")));
}

TEST_F(StationProcess, MalformedSenderArgumentsDeliverNothing)
{
    auto probe = StartProbe();
    std::string err;
    EXPECT_EQ(2, PostMessage(kProbe, {QStringLiteral("0x46E"), QStringLiteral("2")}, &err));
    EXPECT_NE(std::string::npos, err.find("usage:")) << err;
    EXPECT_EQ(2, PostMessage(kProbe, {QStringLiteral("0x46E"), QStringLiteral("two"), QStringLiteral("5")}));
    // An absent message cannot be waited for, so a good one follows the malformed ones. Once its
    // line has arrived, a count of one shows that nothing was delivered before it.
    EXPECT_EQ(0, PostMessage(kProbe, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    ASSERT_TRUE(probe->WaitForLine("message 1 1 1"));
    EXPECT_EQ(1, probe->CountLinesStartingWith("message"));
    Close(*probe);
}

// Each case is written on its own connection; the server must drop the
// connection, deliver nothing from it, and keep serving others.
TEST_F(StationProcess, GarbageOnTheSocketDoesNothing)
{
    // Each frame starts out valid and has a single byte changed, so a refusal can only come from
    // that field. The offsets 0, 4, 6, 13 and 16 follow the frame layout and have to move with it.
    QByteArray badMagic = WindowFrame(0x46E, 2, 5);
    badMagic[0] = 'X';
    QByteArray badVersion = WindowFrame(0x46E, 2, 5);
    badVersion[4] = 9;
    QByteArray badKind = WindowFrame(0x46E, 2, 5);
    badKind[6] = 3;
    QByteArray badReserved = WindowFrame(0x46E, 2, 5);
    badReserved[13] = 1;
    QByteArray activateWithPayload = Frame(StationMessage{});
    activateWithPayload[16] = 1;
    const QByteArray text = QByteArrayLiteral("activate\nmessage 0x46E 2 5\n0123456789abcdef");
    const QByteArray zeros(4096, '\0');
    // The bytes come from a formula and not from a random source, so a failure repeats: index 0
    // gives 17, index 1 gives 148, and index 2 gives 279, which is cut to 23.
    QByteArray noise(4096, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 131 + 17) & 0xFF);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"bad magic", badMagic},     {"bad version", badVersion},
        {"bad kind", badKind},       {"reserved set", badReserved},
        {"activate with payload", activateWithPayload},
        {"a text line", text},       {"zeros", zeros},
        {"noise", noise},
        {"bad frame before a good one", badMagic + WindowFrame(0x46E, 3, 3)},
    };

    auto probe = StartProbe();
    for (const auto& c : cases) {
        QLocalSocket socket;
        socket.connectToServer(RuntimeFile(kProbe, ".sock"));
        ASSERT_TRUE(socket.waitForConnected(5000)) << c.name;
        socket.write(c.bytes);
        // The server may already have hung up by the time this returns. That is why the state is
        // looked at first below: waiting for a disconnect on a socket that is already unconnected
        // reports failure.
        socket.waitForBytesWritten(5000);
        // At once, well before the 2 s idle limit would close it anyway.
        EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(1000))
            << c.name << ": the server kept a connection that sent garbage";
    }
    // The probe is still alive and serving; nothing of the garbage arrived.
    EXPECT_EQ(0, PostMessage(kProbe, {QStringLiteral("0x46E"), QStringLiteral("1"), QStringLiteral("9")}));
    ASSERT_TRUE(probe->WaitForLine("message 1134 1 9"));
    // The good message sent after all the garbage acts as a fence: with its line printed, any
    // other "message" line would have come from one of the bad connections.
    EXPECT_EQ(1, probe->CountLinesStartingWith("message")) << probe->Lines().join(u'|').toStdString();
    EXPECT_EQ(0, probe->CountLinesStartingWith("state")) << "garbage activated the window";
    Close(*probe);
}

TEST_F(StationProcess, GoodFramesBeforeGarbageAreKeptAndSilentPeersAreDropped)
{
    auto probe = StartProbe();
    {
        QLocalSocket socket;
        socket.connectToServer(RuntimeFile(kProbe, ".sock"));
        ASSERT_TRUE(socket.waitForConnected(5000));
        QByteArray badMagic = WindowFrame(0x46E, 2, 2);
        badMagic[1] = 'm';
        // One write carries a good, a bad and a good frame. Only the first may arrive: the bad one
        // ends the connection, so the 3 3 frame behind it is lost although it is valid.
        socket.write(WindowFrame(0x46E, 1, 1) + badMagic + WindowFrame(0x46E, 3, 3));
        socket.waitForBytesWritten(5000);
        EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000));
    }
    EXPECT_TRUE(probe->WaitForLine("message 1134 1 1"));
    // One peer sends nothing at all and the other stops at 31 bytes, short of a whole frame; both
    // must run into the idle limit.
    for (const QByteArray& partial : {QByteArray(), WindowFrame(0x46E, 4, 4).left(31)}) {
        QLocalSocket socket;
        socket.connectToServer(RuntimeFile(kProbe, ".sock"));
        ASSERT_TRUE(socket.waitForConnected(5000));
        if (!partial.isEmpty()) {
            socket.write(partial);
            socket.waitForBytesWritten(5000);
        }
        // The server's idle limit is 2 s; a peer that never completes a frame
        // must not hold a connection for ever.
        EXPECT_TRUE(socket.waitForDisconnected(8000)) << partial.size() << " bytes sent";
    }
    // One line in total covers everything above: the 1 1 frame arrived, while the 2 2, the 3 3 and
    // the cut 4 4 frames did not.
    EXPECT_EQ(1, probe->CountLinesStartingWith("message")) << probe->Lines().join(u'|').toStdString();
    Close(*probe);
}

// A peer that writes far more than the server's read buffer in one go: every
// frame arrives in order, and another sender gets through meanwhile.
TEST_F(StationProcess, FloodIsReadWhole)
{
    auto probe = StartProbe();
    constexpr int kFrames = 20000;
    QByteArray flood;
    // The first parameter carries the frame's index, so loss and reordering show in the printed
    // lines; the second stays 0 to tell these frames from the other sender's -5 -5.
    for (int i = 0; i < kFrames; ++i)
        flood += WindowFrame(0x46E, i, 0);
    QLocalSocket socket;
    socket.connectToServer(RuntimeFile(kProbe, ".sock"));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(flood);
    EXPECT_EQ(0, PostMessage(kProbe, {QStringLiteral("0x46E"), QStringLiteral("-5"), QStringLiteral("-5")}));
    const QDeadlineTimer deadline(30s);
    // No event loop runs here, so the queued bytes move on only inside these waits. Each turn also
    // pumps the probe, which has a line to print for every frame, and the deadline ends the loop
    // if the server stops reading.
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        socket.waitForBytesWritten(20);
        probe->Pump(20);
    }
    EXPECT_EQ(0, socket.bytesToWrite()) << "the server stopped reading";
    socket.disconnectFromServer();
    // The last index is 19999, so this line can appear only after the server has read to the end
    // of the flood.
    ASSERT_TRUE(probe->WaitForLine("message 1134 " + std::to_string(kFrames - 1) + " 0", 30s));
    EXPECT_TRUE(probe->WaitForLine("message 1134 -5 -5"));
    // In order, none lost.
    int next = 0;
    // The other sender's line ends in -5 and is passed over, wherever it falls among the flood. Of
    // the rest, each must carry exactly the next index: after 41 only 42 is accepted, and the
    // first gap stops the test.
    for (const QString& line : probe->Lines()) {
        if (line.startsWith(u"message 1134 ") && line.endsWith(u" 0")) {
            ASSERT_EQ(QStringLiteral("message 1134 %1 0").arg(next), line);
            ++next;
        }
    }
    EXPECT_EQ(kFrames, next);
    Close(*probe);
}

TEST_F(StationProcess, WindowGetsTheArgumentsAsGbk)
{
    auto probe = StartProbe({QStringLiteral("x"), QStringLiteral("100"), QStringLiteral("50"),
                             QStringLiteral("1024"), QStringLiteral("700"), QStringLiteral("3"),
                             QStringLiteral("操作员"), QStringLiteral("T01"), QStringLiteral("-reverse")});
    EXPECT_TRUE(probe->HasPrinted("arg 1 78"));
    EXPECT_TRUE(probe->HasPrinted("arg 2 313030"));
    // The three characters take two bytes each in GBK, B2D9 D7F7 D4B1; UTF-8 would have given nine
    // bytes.
    EXPECT_TRUE(probe->HasPrinted("arg 7 B2D9D7F7D4B1")) << probe->Lines().join(u'|').toStdString();
    EXPECT_TRUE(probe->HasPrinted("arg 8 543031"));
    // A toolkit option among the line's arguments stays an argument.
    EXPECT_TRUE(probe->HasPrinted("arg 9 2D72657665727365"));
    Close(*probe);
}

// The real program as a second instance: the test holds the mark and listens
// where the first instance would, and receives the program's request.
TEST_F(StationProcess, RealProgramAsSecondInstanceAsksTheFirstToComeForward)
{
    // Acquire runs in the test's own process, so the private directory has to be put into this
    // process's environment for the length of the call. An unset variable is null here, not merely
    // empty, and is unset again afterwards.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    platform::InstanceMark mark;
    const auto state = mark.Acquire("NimlaCalibManager");
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    // Asserted only after the environment is restored, because a failing assertion leaves the test
    // at once and would hand the changed directory on to later tests.
    ASSERT_EQ(platform::InstanceMark::State::Acquired, state);
    QLocalServer server;
    ASSERT_TRUE(server.listen(RuntimeFile(kManager, ".sock")));

    auto second = Start(kManager, {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("0"), QStringLiteral("0")});
    ASSERT_TRUE(server.waitForNewConnection(5000)) << "the second start did not call the first";
    QLocalSocket* peer = server.nextPendingConnection();
    ASSERT_NE(nullptr, peer);
    QByteArray got;
    // A frame may arrive in pieces, so reading goes on until a full frame is there or five seconds
    // pass without data.
    while (got.size() < static_cast<qsizetype>(kStationFrameSize) && peer->waitForReadyRead(5000))
        got += peer->readAll();
    StationMessage msg;
    // Preset to the other kind, so that the Activate expected below must have been written by the
    // decoder and cannot be a default value.
    msg.kind = StationMessageKind::WindowMessage;
    ASSERT_TRUE(DecodeStationMessage(reinterpret_cast<const unsigned char*>(got.constData()),
                                     static_cast<std::size_t>(got.size()), &msg))
        << got.size() << " bytes";
    EXPECT_EQ(StationMessageKind::Activate, msg.kind);
    EXPECT_EQ(0, second->WaitForExit(5s));
}

}  // namespace
}  // namespace nimla
