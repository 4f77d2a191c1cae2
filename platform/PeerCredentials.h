#pragma once

// Who is at the other end of a local (Unix-domain) stream socket. The station's
// message channel accepts only connections made by the same user as the running
// manager, whatever the socket file's permissions say.

namespace nimla::platform {

// True only when socketFd is a connected local socket whose peer process ran
// with this process's effective user id when it connected. Any failure to tell
// (not a socket, not local, closed) gives false.
bool PeerIsCurrentUser(int socketFd);

}  // namespace nimla::platform
