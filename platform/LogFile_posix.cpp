/*
 * Turns the GBK path into the system's name, then opens, appends and closes for each line, so no
 * state is kept between calls.
 */
#include "platform/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/OsPath_posix.h"

namespace nimla::platform {

bool AppendLogLine(const char* gbkPath, const std::string& line)
{
    if (gbkPath == nullptr || gbkPath[0] == '\0')
        return false;
    std::string path;
    if (!OsPathFromGbk(gbkPath, path))
        return false;
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const std::string text = line + "\n";
    ssize_t n;
    do {
        // EINTR means nothing was written, so repeating cannot double the line.
        n = write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n == static_cast<ssize_t>(text.size());
}

}  // namespace nimla::platform
