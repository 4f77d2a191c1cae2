/*
 * Runs child processes and prepares files and directories for tests through Win32 calls. Spawn
 * joins the quoted arguments into one command line and returns the process handle as the child's
 * id. WaitExit, WaitExitCode and KillAndReap each close that handle, so a Child may go to only one
 * of them. A killed child is recognised by the exit code kKilledExitCode, which KillAndReap sets.
 * GBK names go unconverted to the A functions, which read them in the process's ANSI code page.
 */
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>

namespace nimla::testing_support {

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::string Quote(const std::string& arg)
{
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        // Backslashes are only counted here, because what they mean depends on what follows.
        // Before a quote they are doubled and one more escapes the quote, so one backslash and a
        // quote become three backslashes and a quote; before any other character they are written
        // as they are.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            out.append(backslashes * 2 + 1, '\\');
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows, so trailing backslashes are doubled; otherwise the last one would
    // escape it.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

// A child that itself exits with this code (57005) is also taken for killed.
constexpr UINT kKilledExitCode = 0xDEAD;

}  // namespace

std::string MakeTempDirectory(const std::string& prefix)
{
    char temp[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    // When the buffer is too small, GetTempPathA returns the size it needs, so a large n is a
    // failure as well.
    if (n == 0 || n >= sizeof temp)
        return std::string();
    std::string base(temp, n);
    if (base.back() != '\\')
        base += '\\';
    // CreateDirectoryA fails on an existing name, so success means that the directory is new. A
    // taken name moves the suffix on by one; any other error would only repeat itself and ends the
    // search.
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::string dir = base + prefix + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount() + attempt);
        if (CreateDirectoryA(dir.c_str(), nullptr))
            return dir;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return std::string();
    }
    return std::string();
}

void RemoveTree(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    // Windows refuses to delete read-only entries, so their attributes are reset before
    // remove_all.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(path, ec);
}

// Both copies of the environment: the C runtime's (getenv) and the process's
// (GetEnvironmentVariable, which children inherit).
void SetEnv(const char* name, const char* value)
{
    _putenv_s(name, value);
    SetEnvironmentVariableA(name, value);
}

void UnsetEnv(const char* name)
{
    // For the C runtime an empty value means removal; the process's copy needs a null pointer for
    // that.
    _putenv_s(name, "");
    SetEnvironmentVariableA(name, nullptr);
}

Child Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& stderrFile)
{
    std::string native = program;
    for (char& c : native)
        if (c == '/')
            c = '\\';
    std::string commandLine = Quote(native);
    for (const std::string& a : args)
        commandLine += " " + Quote(a);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    HANDLE errors = INVALID_HANDLE_VALUE;
    if (!stderrFile.empty()) {
        // The handle must be inheritable, or the child could not write through it.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        errors = CreateFileA(stderrFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (errors == INVALID_HANDLE_VALUE)
            return Child{};
        // This flag replaces all three standard handles, so input and output are passed on
        // explicitly.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = errors;
    }
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessA(native.c_str(), commandLine.data(), nullptr, nullptr,
                                        errors != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup, &info);
    // The child has its own copy by now; the parent's is closed whether or not the start
    // succeeded.
    if (errors != INVALID_HANDLE_VALUE)
        CloseHandle(errors);
    if (!started)
        return Child{};
    CloseHandle(info.hThread);
    return Child{reinterpret_cast<std::intptr_t>(info.hProcess)};
}

int WaitExitCode(Child child)
{
    if (!child.valid())
        return -1;
    HANDLE process = reinterpret_cast<HANDLE>(child.id);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const BOOL ok = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!ok || code == kKilledExitCode)
        return -1;
    // The full 32 bits are kept: exit(-1) gives -1 here, where WaitExit gives 255.
    return static_cast<int>(code);
}

ExitStatus WaitExit(Child child)
{
    if (!child.valid())
        return {};
    HANDLE process = reinterpret_cast<HANDLE>(child.id);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const BOOL ok = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    // Killed, or ended by an unhandled exception (codes 0xC...): not a normal exit.
    if (!ok || code == kKilledExitCode || (code & 0xF0000000u) == 0xC0000000u)
        return {};
    return {true, static_cast<int>(code & 0xFF)};
}

bool KillAndReap(Child child)
{
    if (!child.valid())
        return false;
    HANDLE process = reinterpret_cast<HANDLE>(child.id);
    // TerminateProcess fails on a process that has already ended, and otherwise returns before the
    // process is gone. The wait must therefore come before the exit code is read.
    const bool killed = TerminateProcess(process, kKilledExitCode) != 0;
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return killed && code == kKilledExitCode;
}

bool SetReadOnly(const std::string& path, bool readOnly)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD wanted = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
    return SetFileAttributesA(path.c_str(), wanted) != 0;
}

bool MakeDirectoryGbk(const std::string& gbkPath)
{
    return CreateDirectoryA(gbkPath.c_str(), nullptr) != 0;
}

bool CopyFileToGbk(const std::string& nativeSource, const std::string& gbkTarget)
{
    return CopyFileA(nativeSource.c_str(), gbkTarget.c_str(), FALSE) != 0;
}

bool WriteFileGbk(const std::string& gbkPath, const std::string& bytes)
{
    HANDLE file = CreateFileA(gbkPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as a failure too.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

bool FileExistsGbk(const std::string& gbkPath)
{
    return GetFileAttributesA(gbkPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ChangeDirectoryGbk(const std::string& gbkPath)
{
    return SetCurrentDirectoryA(gbkPath.c_str()) != 0;
}

}  // namespace nimla::testing_support
