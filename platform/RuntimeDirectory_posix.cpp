/*
 * Picks a private directory for the user's runtime files and tells whether a socket path in it can
 * be bound. Candidates from the environment are tried in order, each judged by the same check, and
 * the first that passes wins; the reasons for the others are gathered for the caller's message.
 * The socket probe is a separate step that takes a full path and does not check its directory. No
 * state is kept between calls.
 */
#include "platform/RuntimeDirectory.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace nimla::platform {

// The first failed test decides the verdict. Missing also covers a relative or empty path and any
// lstat() failure, such as a parent that may not be searched.
RuntimeDirectoryVerdict CheckRuntimeDirectory(const std::string& dir, std::size_t nameLength)
{
    struct stat st {};
    if (dir.empty() || dir[0] != '/' || ::lstat(dir.c_str(), &st) != 0)
        return RuntimeDirectoryVerdict::Missing;
    if (S_ISLNK(st.st_mode))
        return RuntimeDirectoryVerdict::SymbolicLink;
    if (!S_ISDIR(st.st_mode))
        return RuntimeDirectoryVerdict::NotADirectory;
    if (st.st_uid != ::geteuid())
        return RuntimeDirectoryVerdict::ForeignOwner;
    // The mask takes in the setuid, setgid and sticky bits, so 01700 is refused as well as 0755.
    if ((st.st_mode & 07777) != 0700)
        return RuntimeDirectoryVerdict::NotPrivate;
    // The >= keeps one byte for the terminating zero: with a 108-byte sun_path, "/run/user/1000"
    // (14 bytes) leaves room for a name of at most 92.
    if (dir.size() + 1 + nameLength >= sizeof(sockaddr_un{}.sun_path))
        return RuntimeDirectoryVerdict::TooLong;
    return RuntimeDirectoryVerdict::Usable;
}

const char* DescribeVerdict(RuntimeDirectoryVerdict verdict)
{
    switch (verdict) {
    case RuntimeDirectoryVerdict::Usable: return "usable";
    case RuntimeDirectoryVerdict::Missing: return "missing";
    case RuntimeDirectoryVerdict::NotADirectory: return "not a directory";
    case RuntimeDirectoryVerdict::SymbolicLink: return "a symbolic link";
    case RuntimeDirectoryVerdict::ForeignOwner: return "owned by another user";
    case RuntimeDirectoryVerdict::NotPrivate: return "not of mode 0700";
    case RuntimeDirectoryVerdict::TooLong: return "too long a path for a socket";
    }
    return "unusable";
}

std::string ChooseRuntimeDirectory(std::size_t nameLength, std::string* why)
{
    struct Candidate {
        std::string dir;
        bool make;
    };
    Candidate candidates[3];
    std::size_t count = 0;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] != '\0')
        candidates[count++] = {xdg, false};
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR counts as unset, since the check accepts only absolute paths.
    const std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    candidates[count++] = {base + "/nimla-" + std::to_string(::geteuid()), true};
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        candidates[count++] = {std::string(home) + "/.nimla-runtime", true};

    std::string reasons;
    for (std::size_t i = 0; i < count; ++i) {
        const Candidate& c = candidates[i];
        // mkdir never follows a link and fails on anything already there;
        // what is there is judged as it is, never mended (a chmod on a
        // directory someone else prepared would make it look ours).
        if (c.make)
            (void)::mkdir(c.dir.c_str(), 0700);
        const RuntimeDirectoryVerdict verdict = CheckRuntimeDirectory(c.dir, nameLength);
        if (verdict == RuntimeDirectoryVerdict::Usable)
            return c.dir;
        if (!reasons.empty())
            reasons += "; ";
        reasons += c.dir + " is " + DescribeVerdict(verdict);
    }
    // Written only when every candidate failed; on success the caller's string stays as it was.
    if (why != nullptr)
        *why = reasons;
    return std::string();
}

SocketPlace ClearSocketPlace(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? SocketPlace::Free : SocketPlace::Unknown;
    if (!S_ISSOCK(st.st_mode))
        return SocketPlace::OtherFile;
    sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path)
        return SocketPlace::Unknown;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SocketPlace::Unknown;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Saved at once, because close() may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (rc == 0)
        return SocketPlace::LiveSocket;
    // Refused: bound by nobody, what a killed instance leaves behind.
    if (err != ECONNREFUSED)
        return SocketPlace::Unknown;
    // ENOENT means somebody else removed the socket first, which leaves the place just as free.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? SocketPlace::StaleSocket : SocketPlace::Unknown;
}

}  // namespace nimla::platform
