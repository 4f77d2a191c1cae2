/*
 * Replaces a file in one step by writing and flushing path + ".tmp", then renaming it over path;
 * if either stage fails, the temporary is removed.
 */
#include "station/components/login/OwnerOnlyFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimla::station {

bool ReplaceOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& problem)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // A short write counts as failure. fsync comes before the rename, so that after a crash the
    // name does not lead to data that was still unwritten.
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace nimla::station
