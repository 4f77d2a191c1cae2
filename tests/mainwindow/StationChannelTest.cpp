// Station messages over the per-user channel reach the window's handler: the
// program's own sender runs as a child process; garbage on the socket is
// dropped before it gets near the window.
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>

#include <sys/stat.h>

#include <vector>

#include "app/StationChannel.h"
#include "tests/mainwindow/StationTest.h"
#include "ui/MyBitmapStatic.h"

namespace nimla::test {
namespace {

class StationChannelTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
        runtime = root + "/run";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        previousRuntime_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ASSERT_TRUE(Start());
        socketPath = StationChannel::SocketPath("NimlaCalibManager");
        ASSERT_FALSE(socketPath.isEmpty());
        ASSERT_TRUE(channel.Listen(socketPath));
        QObject::connect(&channel, &StationChannel::windowMessage, window.get(),
                         [this](quint32 message, qint64 w, qint64 l) {
                             window->OnStationMessage(message, static_cast<std::intptr_t>(w),
                                                      static_cast<std::intptr_t>(l));
                         });
    }

    void TearDown() override
    {
        channel.Close();
        if (previousRuntime_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
        StationTest::TearDown();
    }

    // Runs the event loop until cond holds or the time is up.
    template <typename Cond>
    bool WaitFor(Cond cond, int ms = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!cond() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return cond();
    }

    std::string runtime;
    QString socketPath;
    StationChannel channel;

private:
    std::string previousRuntime_;
};

TEST_F(StationChannelTest, ToolMessageFromAnotherProcessRunsTheToolScreen)
{
    QProcess sender;
    sender.start(QStringLiteral(NIMLA_MANAGER_PROGRAM),
                 {QStringLiteral("--post-message"), QStringLiteral("0x46E"), QStringLiteral("2"), QStringLiteral("1")});
    // The sender waits for nothing but the hand-over; keep the loop turning
    // so the channel accepts it.
    ASSERT_TRUE(WaitFor([&] { return sender.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> calls = CallsSinceStart();
        return calls.size() >= 4;
    }));
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("恒负荷法惯量测试"));
    const std::vector<std::string> calls = CallsSinceStart();
    EXPECT_EQ(calls[0], "ExtUseDB(0)");
    EXPECT_EQ(calls[2].rfind(std::string("ExtPrintScreen(速度校验,screen-text,"), 0), 0u) << calls[2];
}

TEST_F(StationChannelTest, GarbageOnTheSocketDoesNothing)
{
    QLocalSocket peer;
    peer.connectToServer(socketPath);
    ASSERT_TRUE(peer.waitForConnected(2000));
    // A frame with the wrong magic, then a correct-looking tool message after
    // it on the same connection: both are dropped.
    QByteArray junk(32, '\x7f');
    QByteArray frame(32, '\0');
    frame.replace(0, 4, "NMSG");
    frame[4] = 1;
    frame[6] = 2;
    frame[8] = 0x6E;
    frame[9] = 0x04;
    frame[16] = 2;
    frame[24] = 1;
    peer.write(junk + frame + QByteArray("tail without a frame"));
    peer.flush();
    WaitFor([&] { return peer.state() == QLocalSocket::UnconnectedState; }, 1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->ToolTimerActive());
    EXPECT_EQ(window->PendingToolFunction(), -1);
    EXPECT_EQ(window->TitleStrip()->Text(), std::string("标定检测工具"));
    EXPECT_TRUE(CallsSinceStart().empty());
}

TEST_F(StationChannelTest, SocketIsOwnerOnlyAndCloseRemovesOnlyItsOwn)
{
    const std::string place = QFile::encodeName(socketPath).toStdString();
    struct stat st {};
    ASSERT_EQ(0, ::lstat(place.c_str(), &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    channel.Close();
    EXPECT_NE(0, ::lstat(place.c_str(), &st)) << "Close left the socket file";

    // A second channel took the place meanwhile: the first's Close leaves it.
    StationChannel first;
    ASSERT_TRUE(first.Listen(socketPath));
    ASSERT_EQ(0, ::unlink(place.c_str()));
    StationChannel second;
    ASSERT_TRUE(second.Listen(socketPath)) << second.ListenError().toStdString();
    first.Close();
    EXPECT_EQ(0, ::lstat(place.c_str(), &st)) << "Close removed another channel's socket";
    EXPECT_TRUE(StationChannel::Deliver(socketPath, StationMessage{}, 2000));
}

// A handler that runs the event loop (as a screen does) while more frames of
// the same connection arrive: they come after it, in order, not inside it.
TEST_F(StationChannelTest, FramesKeepTheirOrderWhenAHandlerRunsTheLoop)
{
    channel.Close();
    StationChannel own;
    ASSERT_TRUE(own.Listen(socketPath));
    QLocalSocket peer;
    auto frame = [](qint64 w) {
        StationMessage msg;
        msg.kind = StationMessageKind::WindowMessage;
        msg.message = 0x46E;
        msg.wParam = w;
        unsigned char bytes[kStationFrameSize];
        EncodeStationMessage(msg, bytes);
        return QByteArray(reinterpret_cast<const char*>(bytes), kStationFrameSize);
    };
    std::vector<qint64> finished;
    QObject::connect(&own, &StationChannel::windowMessage, &own, [&](quint32, qint64 w, qint64) {
        if (w == 1) {
            peer.write(frame(2) + frame(3));
            peer.flush();
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 100)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        finished.push_back(w);
    });
    peer.connectToServer(socketPath);
    ASSERT_TRUE(peer.waitForConnected(2000));
    peer.write(frame(1));
    peer.flush();
    ASSERT_TRUE(WaitFor([&] { return finished.size() == 3; }));
    EXPECT_EQ((std::vector<qint64>{1, 2, 3}), finished);
}

}  // namespace
}  // namespace nimla::test
