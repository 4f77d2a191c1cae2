#include "platform/Files.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Gbk.h"

#ifndef NIMLA_DEFAULT_SYSTEM_DIR
#define NIMLA_DEFAULT_SYSTEM_DIR "/usr/local/lib/nimla"
#endif

namespace nimla::platform {

char PathSeparator()
{
    return '/';
}

bool AnyFileMatches(const char* pattern)
{
    if (pattern == nullptr || pattern[0] == '\0')
        return false;
    glob_t found{};
    // GLOB_NOSORT: only "is there one" matters. No GLOB_NOCHECK: a pattern
    // without a match must not come back as itself.
    const int rc = glob(pattern, GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &found);
    const bool any = rc == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

bool RemoveFile(const char* path)
{
    return path != nullptr && path[0] != '\0' && unlink(path) == 0;
}

std::string SystemDirectory()
{
    const char* setting = std::getenv("NIMLA_SYSTEM_DIR");
    if (setting != nullptr && setting[0] != '\0')
        return setting;
    return NIMLA_DEFAULT_SYSTEM_DIR;
}

std::string CurrentDirectory()
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return std::string();
    return buffer;
}

void SleepMilliseconds(unsigned milliseconds)
{
    timespec want{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec left{};
    while (nanosleep(&want, &left) != 0 && errno == EINTR)
        want = left;
}

bool AppendToFile(const char* path, const char* bytes, std::size_t size)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    const std::string native = GbkToUtf8(path);
    const int fd = open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    close(fd);
    return written == size;
}

bool MakeDirectories(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    std::string native = GbkToUtf8(path);
    for (std::size_t slash = native.find('/', 1); ; slash = native.find('/', slash + 1)) {
        const std::string part = native.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string UserStateDirectory()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // The base directory rules take only an absolute path from the setting.
    if (state != nullptr && state[0] == '/')
        return Utf8ToGbk(state);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return std::string();
    return Utf8ToGbk(std::string(home) + "/.local/state");
}

}  // namespace nimla::platform
