/*
 * Puts the file layer on ANSI Win32 calls, passing path bytes through unconverted and reporting
 * failure as false or an empty string.
 */
#include "platform/Files.h"

#include <windows.h>

#include <string>

#include "platform/Gbk.h"


namespace nimla::platform {

char PathSeparator()
{
    return '\\';
}

bool AnyFileMatches(const char* pattern)
{
    if (pattern == nullptr || pattern[0] == '\0')
        return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

bool RemoveFile(const char* path)
{
    // Also false for a directory or a read-only file, which DeleteFileA refuses.
    return path != nullptr && path[0] != '\0' && DeleteFileA(path) != 0;
}

std::string SystemDirectory()
{
    // The process environment, not the C runtime's copy: the setting may come
    // from SetEnvironmentVariable as well as from the parent.
    char setting[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableA("NIMLA_SYSTEM_DIR", setting, sizeof setting);
    // A value that does not fit returns the size needed, terminator included, so with 520 bytes n
    // = 520 already means no usable text.
    if (n > 0 && n < sizeof setting)
        return std::string(setting, n);
    char system[MAX_PATH];
    const UINT m = GetSystemDirectoryA(system, sizeof system);
    if (m == 0 || m >= sizeof system)
        return std::string();
    return std::string(system, m);
}

std::string CurrentDirectory()
{
    char buffer[MAX_PATH * 2];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (n == 0 || n >= sizeof buffer)
        return std::string();
    return std::string(buffer, n);
}

void SleepMilliseconds(unsigned milliseconds)
{
    // 0xFFFFFFFF is INFINITE to Sleep and never returns; 0 only yields the time slice.
    Sleep(milliseconds);
}

}  // namespace nimla::platform
