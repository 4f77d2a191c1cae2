#include "platform/Profile.h"

#include <windows.h>
// <windows.h> maps the name of the system's own win.ini writer onto ours.
#undef WriteProfileString

#include <string>

#include "platform/ProfileText.h"

// The station platform's own profile API does the work here; the checks
// before it are the system's contract, which the API does not keep on its
// own: a null or empty file name would read and write the Windows directory's
// win.ini, a relative one would land in the Windows directory, and a name or
// value holding a line break or a bracket would silently make other keys.

namespace nimla::platform {

namespace {

// The absolute form of file, or "" when there is none.
std::string AbsolutePath(const char* file)
{
    if (file == nullptr || file[0] == '\0')
        return std::string();
    char buffer[MAX_PATH * 2];
    char* namePart = nullptr;
    const DWORD n = GetFullPathNameA(file, sizeof buffer, buffer, &namePart);
    if (n == 0 || n >= sizeof buffer)
        return std::string();
    return std::string(buffer, n);
}

bool IsDirectory(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                                char* out, std::uint32_t size, const char* file)
{
    if (out == nullptr || size == 0)
        return 0;
    const std::string path = AbsolutePath(file);
    if (path.empty() || IsDirectory(path)) {
        // As for a missing file: lists are empty, a value is the default.
        if (section == nullptr || key == nullptr)
            return ProfileText::CopyList({}, out, size);
        const std::string_view d = defaultValue == nullptr ? std::string_view{} : std::string_view(defaultValue);
        return ProfileText::CopyValue(ProfileText::TrimTrailingBlanks(d), out, size);
    }
    return GetPrivateProfileStringA(section, key, defaultValue, out, size, path.c_str());
}

std::uint32_t ReadProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                             const char* file)
{
    const std::string path = AbsolutePath(file);
    if (section == nullptr || key == nullptr || path.empty() || IsDirectory(path))
        return static_cast<std::uint32_t>(defaultValue);
    return GetPrivateProfileIntA(section, key, defaultValue, path.c_str());
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (section == nullptr)
        return false;
    if (!ProfileText::CanWrite(section, key, value))
        return false;
    const std::string path = AbsolutePath(file);
    if (path.empty() || IsDirectory(path))
        return false;
    return WritePrivateProfileStringA(section, key, value, path.c_str()) != 0;
}

}  // namespace nimla::platform
