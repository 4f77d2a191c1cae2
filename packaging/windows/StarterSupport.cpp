/*
 * Wraps the Windows calls the starter needs, so that its callers handle strings and plain results
 * instead of buffers and handles. Failures come back as false or an empty string, without the
 * system's error code. The text conversions share one pattern: ask for the length, then convert
 * into a string of that size. Say builds on Ansi, OwnFolder and MakeFolder on Parent.
 */
#include "StarterSupport.h"

#include <windows.h>

namespace nimla::demo {

namespace {

std::string Narrow(UINT codePage, const std::wstring& text)
{
    // The length is passed explicitly, so no terminating null is counted or written. In UTF-8 a
    // single "é" gives n = 2; empty text gives 0 and so an empty result.
    const int n = WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would make a missing
    // path look like a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool Chinese()
{
    // Only the primary language is compared, so simplified and traditional Chinese both count.
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

void Say(const std::wstring& text, bool problem)
{
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const DWORD kind = err != nullptr && err != INVALID_HANDLE_VALUE ? GetFileType(err) : FILE_TYPE_UNKNOWN;
    if (kind != FILE_TYPE_CHAR && kind != FILE_TYPE_PIPE && kind != FILE_TYPE_DISK) {
        MessageBoxW(nullptr, text.c_str(), L"NimlaDemo", MB_OK | (problem ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
        return;
    }
    // A console gets wide text; a file or pipe the ANSI code page, as the
    // manager's own lines are written.
    const std::wstring line = L"NimlaDemo: " + text + L"\r\n";
    DWORD written = 0;
    // WriteConsoleW fails on a character device that is not a console, such as NUL; the text then
    // goes out as bytes below.
    if (kind == FILE_TYPE_CHAR && WriteConsoleW(err, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr))
        return;
    const std::string bytes = Ansi(line);
    WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring Environment(const wchar_t* name)
{
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    // A value too long for the buffer returns the size it needs, not a length. Unset, empty and
    // too long all give an empty string.
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring Parent(const std::wstring& path)
{
    // "C:\a\b" gives "C:\a", "C:\a" gives "C:", and a name without a separator gives an empty
    // string.
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring OwnFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that was cut short returns the full buffer size, so it is refused here rather than
    // used.
    if (n == 0 || n >= path.size())
        return std::wstring();
    path.resize(n);
    return Parent(path);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const std::wstring& path)
{
    if (path.empty() || IsFolder(path))
        return !path.empty();
    const std::wstring parent = Parent(path);
    // Missing parents are made first, from the top down. The recursion stops at a drive such as
    // "C:", which cannot be created, or at a relative path's first name.
    if (!parent.empty() && parent.back() != L':' && !MakeFolder(parent))
        return false;
    // Another start may make the folder between the check above and this call; that is no failure.
    return CreateDirectoryW(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string Utf8(const std::wstring& text)
{
    return Narrow(CP_UTF8, text);
}

std::string Ansi(const std::wstring& text)
{
    return Narrow(CP_ACP, text);
}

std::wstring FromAnsi(const std::string& text)
{
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

bool ReadAll(const std::wstring& path, std::string& out)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    out.clear();
    // The end of the file is a successful read of zero bytes, so ok stays true; a failed read ends
    // the loop with ok false.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
        out.append(buffer, got);
    CloseHandle(file);
    return ok;
}

// A manager reading the station file while another start writes it sees the
// old file or the new one, never half.
bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    // In the same folder, and so normally on the same volume, where the move is a plain rename.
    const std::wstring temporary = path + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
                    written == bytes.size();
    CloseHandle(file);
    // On failure the previous file at path is left as it was, and only the temporary one is
    // removed.
    if (!ok || MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace nimla::demo
