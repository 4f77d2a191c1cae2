#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Linux only: the station's message channel is a Unix-domain stream socket.
// Plain descriptors, so the front end can watch them in its own event loop.

namespace nimla::platform {

// Which file a listening socket made, to remove that one only.
struct LocalSocketFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Binds and listens at path, non-blocking, the socket file readable and
// writable by its owner only. Never replaces anything at path (clear a stale
// socket first, ClearSocketPlace). Connections made before this returns are
// refused: the mode is set before listening. -1 on failure, *error (when
// given) then says why.
int ListenLocal(const std::string& path, LocalSocketFile* file, std::string* error = nullptr);

// The next waiting connection, non-blocking; -1 when none is waiting (or the
// accept failed: a peer that gave up meanwhile).
int AcceptLocal(int listenFd);

// Connects to path, waiting at most timeoutMs for a listener whose queue is
// full. -1 on failure.
int ConnectLocal(const std::string& path, int timeoutMs);

enum class ReadOutcome { Data, WouldBlock, End };

// Reads what is there, at most size bytes, without waiting; *got the count.
// End for the peer's close as for a broken connection.
ReadOutcome ReadLocal(int fd, unsigned char* buffer, std::size_t size, std::size_t* got);

// Writes all of data, waiting at most timeoutMs for room; false when not
// all of it went.
bool WriteLocal(int fd, const unsigned char* data, std::size_t size, int timeoutMs);

void CloseLocal(int fd);

// Removes the socket file at path only if it is still the one listening made:
// a socket another instance put there since is left alone.
void RemoveLocalSocketFile(const std::string& path, const LocalSocketFile& file);

}  // namespace nimla::platform
