#include "platform/InstanceMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace nimla::platform {

std::string InstanceMark::RuntimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg != nullptr && xdg[0] == '/') {
        struct stat st{};
        if (stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
            return xdg;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    std::string dir = base + "/nimla-" + std::to_string(getuid());
    // Private to the user: the marks and the message socket live here.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return dir;
    struct stat st{};
    if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
        if ((st.st_mode & 077) != 0)
            chmod(dir.c_str(), 0700);
        return dir;
    }
    // Somebody else owns that name: refuse to put our files there.
    return std::string();
}

InstanceMark::State InstanceMark::Acquire(const std::string& name)
{
    if (fd_ >= 0)
        return State::Acquired;
    const std::string dir = RuntimeDirectory();
    if (dir.empty() || name.empty() || name.find('/') != std::string::npos)
        return State::Unavailable;
    const std::string path = dir + "/" + name + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return State::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? State::AlreadyHeld : State::Unavailable;
    }
    fd_ = fd;
    return State::Acquired;
}

void InstanceMark::Release()
{
    if (fd_ >= 0) {
        close(fd_);  // drops the lock; the file stays, an unlocked file marks nothing
        fd_ = -1;
    }
}

InstanceMark::~InstanceMark()
{
    Release();
}

}  // namespace nimla::platform
