#include "app/StationChannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstring>
#include <vector>

#include "platform/InstanceMark.h"
#include "platform/PeerCredentials.h"
#include "platform/RuntimeDirectory.h"

namespace nimla {

namespace {

// Whole frames handled per turn of the event loop, so a flooding peer cannot
// hold the user interface; the kernel keeps the rest and the sender waits.
constexpr std::size_t kFramesPerTurn = 256;

}  // namespace

// One accepted peer: its descriptor watched by the loop, the part of a frame
// it has sent so far, and the time it may stay silent.
class StationChannel::Connection : public QObject {
public:
    Connection(int fd, int idleMs, StationChannel* channel)
        : QObject(channel), fd_(fd), notifier_(fd, QSocketNotifier::Read, this), channel_(channel)
    {
        idle_.setSingleShot(true);
        idle_.setInterval(idleMs);
        connect(&idle_, &QTimer::timeout, this, &Connection::End);
        connect(&notifier_, &QSocketNotifier::activated, this, &Connection::OnReadable);
        idle_.start();
    }
    ~Connection() override
    {
        // The loop must stop watching before the descriptor can be reused.
        notifier_.setEnabled(false);
        platform::CloseLocal(fd_);
    }

private:
    void End()
    {
        notifier_.setEnabled(false);
        idle_.stop();
        deleteLater();
    }

    void OnReadable()
    {
        unsigned char buffer[kFramesPerTurn * kStationFrameSize];
        std::memcpy(buffer, partial_, partialBytes_);
        std::size_t got = 0;
        const platform::ReadOutcome outcome =
            platform::ReadLocal(fd_, buffer + partialBytes_, sizeof buffer - partialBytes_, &got);
        if (outcome == platform::ReadOutcome::WouldBlock)
            return;
        const std::size_t total = partialBytes_ + got;
        std::vector<StationMessage> messages;
        bool ended = outcome == platform::ReadOutcome::End;
        std::size_t at = 0;
        for (; at + kStationFrameSize <= total; at += kStationFrameSize) {
            StationMessage msg;
            if (!DecodeStationMessage(buffer + at, kStationFrameSize, &msg)) {
                // Once out of step there is no telling where the next frame
                // starts; what came before it stands.
                ended = true;
                break;
            }
            messages.push_back(msg);
        }
        partialBytes_ = ended ? 0 : total - at;
        std::memcpy(partial_, buffer + at, partialBytes_);
        if (!messages.empty())
            idle_.start();
        if (ended)
            End();
        else
            notifier_.setEnabled(false);  // no reading in between: frames keep their order
        QPointer<Connection> self(this);
        QPointer<StationChannel> channel(channel_);
        for (const StationMessage& msg : messages) {
            if (!channel)
                return;
            if (msg.kind == StationMessageKind::Activate)
                emit channel->activateRequested();
            else
                emit channel->windowMessage(msg.message, msg.wParam, msg.lParam);
        }
        if (self && !ended)
            notifier_.setEnabled(true);
    }

    int fd_;
    QSocketNotifier notifier_;
    QTimer idle_;
    StationChannel* channel_;
    unsigned char partial_[kStationFrameSize] = {};
    std::size_t partialBytes_ = 0;
};

StationChannel::StationChannel(int idleMs, QObject* parent) : QObject(parent), idleMs_(idleMs) {}

StationChannel::~StationChannel()
{
    Close();
}

bool StationChannel::Listen(const QString& path)
{
    Close();
    listenError_.clear();
    if (path.isEmpty()) {
        listenError_ = QStringLiteral("no private runtime directory for the socket");
        return false;
    }
    const std::string place = QFile::encodeName(path).toStdString();
    switch (platform::ClearSocketPlace(place)) {
    case platform::SocketPlace::Free:
    case platform::SocketPlace::StaleSocket:
        break;
    case platform::SocketPlace::LiveSocket:
        listenError_ = QStringLiteral("another program is listening there");
        return false;
    case platform::SocketPlace::OtherFile:
        listenError_ = QStringLiteral("a file that is not a socket is in its place");
        return false;
    case platform::SocketPlace::Unknown:
        listenError_ = QStringLiteral("its place cannot be examined");
        return false;
    }
    std::string why;
    listenFd_ = platform::ListenLocal(place, &listenFile_, &why);
    if (listenFd_ < 0) {
        listenError_ = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    listenPath_ = place;
    listenNotifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(listenNotifier_, &QSocketNotifier::activated, this, &StationChannel::OnNewConnection);
    return true;
}

void StationChannel::Close()
{
    if (listenFd_ < 0)
        return;
    delete listenNotifier_;
    listenNotifier_ = nullptr;
    platform::RemoveLocalSocketFile(listenPath_, listenFile_);
    platform::CloseLocal(listenFd_);
    listenFd_ = -1;
    listenPath_.clear();
}

QString StationChannel::SocketPath(const std::string& baseName)
{
    const std::string dir = platform::InstanceMark::RuntimeDirectory(baseName);
    if (dir.empty() || baseName.empty())
        return QString();
    return QFile::decodeName(QByteArray::fromStdString(dir + "/" + baseName + ".sock"));
}

void StationChannel::OnNewConnection()
{
    for (int fd; (fd = platform::AcceptLocal(listenFd_)) >= 0;) {
        if (!platform::PeerIsCurrentUser(fd)) {
            platform::CloseLocal(fd);
            continue;
        }
        new Connection(fd, idleMs_, this);
    }
}

bool StationChannel::Deliver(const QString& path, const StationMessage& msg, int timeoutMs)
{
    unsigned char frame[kStationFrameSize];
    if (path.isEmpty() || !EncodeStationMessage(msg, frame))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = platform::ConnectLocal(QFile::encodeName(path).toStdString(), timeoutMs);
    if (fd < 0)
        return false;
    // A local socket's data stays readable by the peer after our close, so
    // there is nothing to wait for once the frame is written.
    const bool written = platform::PeerIsCurrentUser(fd) &&
                         platform::WriteLocal(fd, frame, sizeof frame, static_cast<int>(deadline.remainingTime()));
    platform::CloseLocal(fd);
    return written;
}

}  // namespace nimla
