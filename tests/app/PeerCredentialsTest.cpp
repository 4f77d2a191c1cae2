/*
 * Checks that PeerIsCurrentUser accepts both ends of a socket pair made by one process and refuses
 * a pipe, a closed descriptor, -1 and a connection made under another uid. That last case needs a
 * real second process, so it forks a child that drops root and connects to a listener the parent
 * owns.
 */
#include "platform/PeerCredentials.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(PeerCredentials, SameUserOverASocketPair)
{
    int fds[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    EXPECT_TRUE(nimla::platform::PeerIsCurrentUser(fds[0]));
    EXPECT_TRUE(nimla::platform::PeerIsCurrentUser(fds[1]));
    close(fds[0]);
    close(fds[1]);
}

TEST(PeerCredentials, NotASocketOrClosed)
{
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    EXPECT_FALSE(nimla::platform::PeerIsCurrentUser(pipeFds[0]));
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_FALSE(nimla::platform::PeerIsCurrentUser(pipeFds[0]));  // closed now
    EXPECT_FALSE(nimla::platform::PeerIsCurrentUser(-1));
}

// A peer of another user, for real: a child gives up root and connects to a
// socket that everyone may reach. Only possible when the tests run as root.
TEST(PeerCredentials, AnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    char dir[] = "/tmp/nimla-peer-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    // mkdtemp creates the directory with mode 0700, so without this the child could not pass
    // through it after giving up uid 0.
    ASSERT_EQ(0, chmod(dir, 0755));
    const std::string path = std::string(dir) + "/s";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());

    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    ASSERT_EQ(0, chmod(path.c_str(), 0777));
    ASSERT_EQ(0, listen(listener, 1));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to go first: once the uid is no longer 0, the process has lost the right
        // to change its gid.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0 || connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            _exit(4);
        char byte = 0;
        // Stay connected until the parent has looked.
        (void)!read(s, &byte, 1);
        _exit(0);
    }
    pollfd ready{listener, POLLIN, 0};
    // The wait is bounded because a child that ended with 3 or 4 never connects, and accept alone
    // would then block for good.
    ASSERT_EQ(1, poll(&ready, 1, 10000)) << "the child never connected";
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(nimla::platform::PeerIsCurrentUser(accepted));
    // Closing comes before waitpid because the child sits in read until it sees the end of the
    // connection; the other way round, both processes would wait for each other.
    close(accepted);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    close(listener);
    unlink(path.c_str());
    rmdir(dir);
}

}  // namespace
