#include "platform/Profile.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/ProfileText.h"

// The station platform's own profile API does the work here; the checks
// around it are the system's contract, which the API does not keep on its
// own: a null or empty file name would read and write the Windows directory's
// win.ini, a relative one would land in the Windows directory, a name or
// value holding a line break or a bracket would silently make other keys, a
// read-only file must stay unchanged whoever runs us, and a list must end in
// two zeros whatever the API wrote after it.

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

bool IsReadOnlyFile(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The API writes a line only up to its first NUL byte: the rest of every
// such line in the file would be lost by any write. Such a file is left as it
// is.
bool HoldsNulByte(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    char chunk[16384];
    DWORD got = 0;
    while (!found && ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        for (DWORD i = 0; i < got && !found; ++i)
            found = chunk[i] == '\0';
    CloseHandle(file);
    return found;
}

// The API's strings are counted in 16-bit lengths: a value of 32767 bytes or
// more is not stored (and has brought the API down).
constexpr std::size_t kLongestValue = 32766;

// A list always ends in two zeros, also when it is empty or cut by the
// buffer: a caller walks it up to the empty name and must find that inside
// the buffer. A whole list has its last name's zero at out[length - 1] and
// the final one at out[length]; a cut list returns size - 2, its cut name's
// zero at out[length] and the final one belongs at out[length + 1].
std::uint32_t TerminateList(char* out, std::uint32_t size, std::uint32_t length)
{
    if (size == 1) {
        out[0] = '\0';
    } else if (length == 0) {
        out[0] = '\0';
        out[1] = '\0';
    } else if (length + 2 == size && out[length - 1] != '\0') {
        out[length] = '\0';
        out[length + 1] = '\0';
    }
    return length;
}

// The API rewrites the file in place: a writer that dies in the middle (a
// killed process, a power cut) leaves a cut or empty file, and the station's
// calibration results with it. So the API edits a copy beside the file, and
// the copy replaces the file in one step: whatever happens, the file is the
// whole old or the whole new one.
bool WriteReplacing(const char* section, const char* key, const char* value, const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.find_last_of('\\');
    const std::string dir = path.substr(0, slash);
    const std::string base = path.substr(slash + 1);
    std::string temp;
    const bool exists = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = dir + "\\." + base + "." + std::to_string(GetCurrentProcessId()) + "." +
               std::to_string(counter.fetch_add(1)) + ".tmp";
        if (GetFileAttributesA(temp.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!exists || CopyFileA(path.c_str(), temp.c_str(), TRUE))
            break;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (!WritePrivateProfileStringA(section, key, value, temp.c_str())) {
        DeleteFileA(temp.c_str());
        return false;
    }
    // A deletion asked of a missing file made no copy: nothing to replace.
    if (GetFileAttributesA(temp.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp.c_str());
        return false;
    }
    return true;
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
    if (section == nullptr || key == nullptr) {
        // Lists never take the default (the API gives a missing section's
        // list as the default text).
        const DWORD n = GetPrivateProfileStringA(section, key, "", out, size, path.c_str());
        return TerminateList(out, size, n);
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

bool StoreProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (section == nullptr)
        return false;
    if (!ProfileText::CanWrite(section, key, value))
        return false;
    const std::string path = AbsolutePath(file);
    if (value != nullptr && std::strlen(value) > kLongestValue)
        return false;
    if (path.empty() || IsDirectory(path) || IsReadOnlyFile(path) || HoldsNulByte(path))
        return false;
    return WriteReplacing(section, key, value, path);
}

}  // namespace nimla::platform
