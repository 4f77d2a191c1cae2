#pragma once
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

#include "app/StationMessage.h"
#include "platform/LocalSocket.h"

class QSocketNotifier;

namespace nimla {

// Both ends of the station's message channel (the frame format and the socket's
// place are described in app/StationMessage.h). The server side lives on the
// user-interface thread of the running manager and turns frames into signals;
// the client side is one blocking call with a deadline. The socket is a plain
// local one (platform/LocalSocket) watched by the event loop.
class StationChannel : public QObject {
    Q_OBJECT
public:
    // idleMs: a connection that brings no whole frame for this long is closed.
    explicit StationChannel(int idleMs = 2000, QObject* parent = nullptr);
    ~StationChannel() override;

    // Starts listening at path. A socket file left by a killed instance (one
    // nobody answers on) is replaced; anything else there (a live socket, a
    // file, a directory) is left alone and the channel does not listen. Call
    // this only while holding the single-instance mark. On false,
    // ListenError() says why.
    bool Listen(const QString& path);
    QString ListenError() const { return listenError_; }

    // Stops listening and removes the socket file. Connections already taken
    // are served to their end.
    void Close();

    // <runtime directory>/<baseName>.sock, or empty when there is no private
    // runtime directory to put it in.
    static QString SocketPath(const std::string& baseName);

    // Connects to the instance listening at path, checks that it runs as this
    // user, writes one frame and closes. Never takes longer than timeoutMs in
    // all; false when the frame could not be handed over.
    static bool Deliver(const QString& path, const StationMessage& msg, int timeoutMs);

signals:
    void activateRequested();
    void windowMessage(quint32 message, qint64 wParam, qint64 lParam);

private:
    class Connection;
    void OnNewConnection();

    int listenFd_ = -1;
    std::string listenPath_;
    platform::LocalSocketFile listenFile_;
    QSocketNotifier* listenNotifier_ = nullptr;
    int idleMs_;
    QString listenError_;
};

}  // namespace nimla
