#include "platform/Files.h"

#include <glob.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

}  // namespace nimla::platform
