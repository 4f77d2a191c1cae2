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
    return path != nullptr && path[0] != '\0' && DeleteFileA(path) != 0;
}

std::string SystemDirectory()
{
    // The process environment, not the C runtime's copy: the setting may come
    // from SetEnvironmentVariable as well as from the parent.
    char setting[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableA("NIMLA_SYSTEM_DIR", setting, sizeof setting);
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
    Sleep(milliseconds);
}

bool AppendToFile(const char* path, const char* bytes, std::size_t size)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    return ok != 0 && written == size;
}

bool MakeDirectories(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    // Each directory on the way, at every separator that is not the trail
    // byte of a GBK character ('\\' can be one).
    const std::string whole(path);
    for (std::size_t k = 0; k <= whole.size(); ++k) {
        const unsigned char c = k < whole.size() ? static_cast<unsigned char>(whole[k]) : '\\';
        if (IsGbkLeadByte(c)) {
            ++k;
            continue;
        }
        if ((c != '\\' && c != '/') || k == 0 || whole[k - 1] == ':')
            continue;
        const std::string part = whole.substr(0, k);
        if (CreateDirectoryA(part.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string UserStateDirectory()
{
    char local[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableA("LOCALAPPDATA", local, sizeof local);
    if (n == 0 || n >= sizeof local)
        return std::string();
    return std::string(local, n);
}

}  // namespace nimla::platform
