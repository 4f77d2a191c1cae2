#include "platform/Files.h"

#include <fcntl.h>
#include <glob.h>
#include <locale.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/OsPath_posix.h"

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
    std::string native;
    if (!OsPathFromGbk(pattern, native))
        return false;
    // '?' stands for one character, as on the stations, whatever locale the
    // process runs in: the names are UTF-8, so the match is made in UTF-8.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    const locale_t previous = utf8 != static_cast<locale_t>(0) ? uselocale(utf8) : static_cast<locale_t>(0);
    glob_t found{};
    // GLOB_NOSORT: only "is there one" matters. No GLOB_NOCHECK: a pattern
    // without a match must not come back as itself.
    const int rc = glob(native.c_str(), GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &found);
    const bool any = rc == 0 && found.gl_pathc > 0;
    globfree(&found);
    if (previous != static_cast<locale_t>(0))
        uselocale(previous);
    return any;
}

bool RemoveFile(const char* path)
{
    std::string native;
    return path != nullptr && path[0] != '\0' && OsPathFromGbk(path, native) && unlink(native.c_str()) == 0;
}

std::string SystemDirectory()
{
    // The setting names a directory of the file system; the system joins GBK
    // names to it, so it is handed on as GBK ("" when it has no GBK form).
    const char* setting = std::getenv("NIMLA_SYSTEM_DIR");
    std::string gbk;
    if (setting != nullptr && setting[0] != '\0')
        return GbkFromOsName(setting, gbk) ? gbk : std::string();
    return GbkFromOsName(NIMLA_DEFAULT_SYSTEM_DIR, gbk) ? gbk : std::string();
}

std::string CurrentDirectory()
{
    char buffer[4096];
    std::string gbk;
    if (getcwd(buffer, sizeof buffer) == nullptr || !GbkFromOsName(buffer, gbk))
        return std::string();
    return gbk;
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
