#include "platform/PeerCredentials.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace nimla::platform {

bool PeerIsCurrentUser(int socketFd)
{
    if (socketFd < 0)
        return false;
#if defined(SO_PEERCRED)
    // The kernel records the peer's credentials at connect() time; they cannot
    // be forged by the peer.
    struct ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(socketFd, &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#endif
}

}  // namespace nimla::platform
