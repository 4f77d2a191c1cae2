#include "platform/LocalSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nimla::platform {

namespace {

bool MakeAddress(const std::string& path, sockaddr_un* address)
{
    *address = sockaddr_un{};
    if (path.empty() || path.size() >= sizeof address->sun_path)
        return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

void Say(std::string* error, const char* what)
{
    if (error != nullptr)
        *error = std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

int ListenLocal(const std::string& path, LocalSocketFile* file, std::string* error)
{
    sockaddr_un address;
    if (!MakeAddress(path, &address)) {
        if (error != nullptr)
            *error = "the socket path does not fit a socket address";
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Say(error, "socket");
        return -1;
    }
    // bind() fails on any file already there, so nothing is ever replaced.
    // Until listen() nobody can connect, so the mode is right before the
    // first peer can reach the socket; the private directory keeps others
    // away from it meanwhile.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Say(error, "bind");
        ::close(fd);
        return -1;
    }
    struct stat made {};
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::lstat(path.c_str(), &made) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        Say(error, "listen");
        ::unlink(path.c_str());
        ::close(fd);
        return -1;
    }
    file->device = static_cast<std::uint64_t>(made.st_dev);
    file->inode = static_cast<std::uint64_t>(made.st_ino);
    return fd;
}

int AcceptLocal(int listenFd)
{
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

int ConnectLocal(const std::string& path, int timeoutMs)
{
    sockaddr_un address;
    if (timeoutMs < 0 || !MakeAddress(path, &address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A local connect waits only while the listener's queue is full, and for
    // no longer than the send time limit.
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    if (timeoutMs == 0)
        limit.tv_usec = 1;  // zero would mean no limit at all
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ReadOutcome ReadLocal(int fd, unsigned char* buffer, std::size_t size, std::size_t* got)
{
    *got = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return ReadOutcome::Data;
        }
        if (n == 0)
            return ReadOutcome::End;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadOutcome::WouldBlock : ReadOutcome::End;
    }
}

bool WriteLocal(int fd, const unsigned char* data, std::size_t size, int timeoutMs)
{
    while (size > 0) {
        // MSG_NOSIGNAL: a peer gone away is a failed write, not a SIGPIPE.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        // The caller's deadline is short and a full buffer is rare: waiting
        // the whole limit again after an interruption is not worth a clock.
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    return true;
}

void CloseLocal(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

void RemoveLocalSocketFile(const std::string& path, const LocalSocketFile& file)
{
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && S_ISSOCK(there.st_mode) &&
        static_cast<std::uint64_t>(there.st_dev) == file.device &&
        static_cast<std::uint64_t>(there.st_ino) == file.inode)
        ::unlink(path.c_str());
}

}  // namespace nimla::platform
