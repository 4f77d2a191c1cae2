#include "app/StationChannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "platform/InstanceMark.h"
#include "platform/PeerCredentials.h"
#include "platform/RuntimeDirectory.h"

namespace nimla {

namespace {

constexpr int kFramesPerTurn = 256;
// What one connection may keep waiting in memory; past that the kernel holds
// the rest and the sender waits.
constexpr qint64 kReadBufferBytes = static_cast<qint64>(kStationFrameSize) * 2048;

bool PeerIsUs(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    return fd >= 0 && platform::PeerIsCurrentUser(static_cast<int>(fd));
}

}  // namespace

StationChannel::StationChannel(int idleMs, QObject* parent)
    : QObject(parent), idleMs_(idleMs)
{
    connect(&server_, &QLocalServer::newConnection, this, &StationChannel::OnNewConnection);
}

StationChannel::~StationChannel()
{
    Close();
}

bool StationChannel::Listen(const QString& path)
{
    listenError_.clear();
    if (path.isEmpty()) {
        listenError_ = QStringLiteral("no private runtime directory for the socket");
        return false;
    }
    // The toolkit binds in a directory of its own and renames the socket
    // into place, which would replace whatever file is there: the place is
    // looked at first.
    switch (platform::ClearSocketPlace(QFile::encodeName(path).toStdString())) {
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
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(path))
        return true;
    listenError_ = server_.errorString();
    return false;
}

void StationChannel::Close()
{
    server_.close();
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
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!PeerIsUs(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kReadBufferBytes);
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        idle->setInterval(idleMs_);
        connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, idle] { ReadFrames(socket, idle, kFramesPerTurn); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, idle] {
            // What the peer wrote before closing is still ours to read.
            ReadFrames(socket, idle, -1);
            socket->deleteLater();
        });
        idle->start();
        // Frames may have arrived together with the connection.
        ReadFrames(socket, idle, kFramesPerTurn);
    }
}

void StationChannel::ReadFrames(QLocalSocket* socket, QTimer* idle, int budget)
{
    QPointer<QLocalSocket> guard(socket);
    while (guard && socket->bytesAvailable() >= static_cast<qint64>(kStationFrameSize)) {
        if (budget == 0) {
            QMetaObject::invokeMethod(
                this, [this, guard, idle] { if (guard) ReadFrames(guard.data(), idle, kFramesPerTurn); },
                Qt::QueuedConnection);
            return;
        }
        if (budget > 0)
            --budget;
        unsigned char frame[kStationFrameSize];
        StationMessage msg;
        if (socket->read(reinterpret_cast<char*>(frame), sizeof frame) != static_cast<qint64>(sizeof frame) ||
            !DecodeStationMessage(frame, sizeof frame, &msg)) {
            // Once out of step there is no telling where the next frame starts.
            socket->abort();
            return;
        }
        idle->start();  // a child of the socket: alive while the socket is
        if (msg.kind == StationMessageKind::Activate)
            emit activateRequested();
        else
            emit windowMessage(msg.message, msg.wParam, msg.lParam);
    }
}

bool StationChannel::Deliver(const QString& path, const StationMessage& msg, int timeoutMs)
{
    unsigned char frame[kStationFrameSize];
    if (path.isEmpty() || !EncodeStationMessage(msg, frame))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
        return false;
    if (!PeerIsUs(socket)) {
        socket.abort();
        return false;
    }
    if (socket.write(reinterpret_cast<const char*>(frame), sizeof frame) != static_cast<qint64>(sizeof frame)) {
        socket.abort();
        return false;
    }
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            break;
    const bool written = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired())
        socket.waitForDisconnected(static_cast<int>(deadline.remainingTime()));
    socket.abort();
    return written;
}

}  // namespace nimla
