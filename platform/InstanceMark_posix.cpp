#include "platform/InstanceMark.h"

#include "platform/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace nimla::platform {

std::string InstanceMark::RuntimeDirectory(const std::string& baseName)
{
    // Room for the longer of the two files kept there: <name>.lock, <name>.sock.
    return ChooseRuntimeDirectory(baseName.size() + 5);
}

InstanceMark::State InstanceMark::Acquire(const std::string& name)
{
    if (fd_ >= 0)
        return State::Acquired;
    const std::string dir = RuntimeDirectory(name);
    if (dir.empty() || name.empty() || name.find('/') != std::string::npos)
        return State::Unavailable;
    const std::string path = dir + "/" + name + ".lock";
    // O_NONBLOCK: a FIFO put there must not hold the start in open().
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return State::Unavailable;
    }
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
