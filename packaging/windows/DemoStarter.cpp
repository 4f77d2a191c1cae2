// NimlaDemo.exe: the installed demo station's starter on Windows.
//
// The demo's SysENV.dll must never lie beside the manager's program, where
// the loader would find it before a station's own, so the demo keeps its
// pieces in a folder of their own and this starter hands the installed
// manager the environment that points there, as demo/prepare.sh does on
// Linux: NIMLA_SYSTEM_DIR (the demo's SysENV.dll) and NIMLA_STATION_FILE (a
// per-user copy of the station file, since calibration data is written and a
// program folder is not the user's to write). The arguments go on to the
// manager untouched; its exit status is the starter's.
//
// Layout (station/CMakeLists.txt, NIMLA_DEMO_INSTALL_DIR "demo/station"):
//   <install>\NimlaCalibManager.exe
//   <install>\demo\NimlaDemo.exe           this program
//   <install>\demo\template\               station.ini.in, calib.ini, CalibResult.ini, dyno_gas_flow.mrk
//   <install>\demo\station\sysenv\SysENV.dll, \components\*.cal, \lib\*.dll
// The per-user copy: NIMLA_DEMO_HOME, else %LOCALAPPDATA%\NimlaDemo.
//
// Exit 9: the station copy could not be made or the manager not started
// (said on standard error when there is one, else in a message box).
#include <windows.h>

#include <string>

namespace {

constexpr int kStartFailed = 9;

bool Chinese()
{
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
}

int Fail(const wchar_t* zh, const wchar_t* en, const std::wstring& detail)
{
    const std::wstring text = std::wstring(Chinese() ? zh : en) + L"\n" + detail;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD kind = err != nullptr && err != INVALID_HANDLE_VALUE ? GetFileType(err) : FILE_TYPE_UNKNOWN;
    if (kind == FILE_TYPE_CHAR || kind == FILE_TYPE_PIPE || kind == FILE_TYPE_DISK) {
        // A console gets wide text; a file or pipe the ANSI code page, as the
        // manager's own lines are written.
        const std::wstring line = L"NimlaDemo: " + text + L"\r\n";
        DWORD written = 0;
        if (kind != FILE_TYPE_CHAR ||
            !WriteConsoleW(err, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr)) {
            const int n = WideCharToMultiByte(CP_ACP, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string bytes(n > 0 ? n : 0, '\0');
            if (n > 0)
                WideCharToMultiByte(CP_ACP, 0, line.c_str(), -1, bytes.data(), n, nullptr, nullptr);
            if (!bytes.empty())
                WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size() - 1), &written, nullptr);
        }
    } else {
        MessageBoxW(nullptr, text.c_str(), L"NimlaDemo", MB_OK | MB_ICONEXCLAMATION);
    }
    return kStartFailed;
}

std::wstring Environment(const wchar_t* name)
{
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring Parent(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring OwnFolder()
{
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size())
        return std::wstring();
    path.resize(n);
    return Parent(path);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Makes the folder and whatever parents it lacks.
bool MakeFolder(const std::wstring& path)
{
    if (path.empty() || IsFolder(path))
        return !path.empty();
    const std::wstring parent = Parent(path);
    if (!parent.empty() && parent.back() != L':' && !MakeFolder(parent))
        return false;
    return CreateDirectoryW(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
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
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
        out.append(buffer, got);
    CloseHandle(file);
    return ok;
}

// Beside and renamed into place: a manager reading the station file while
// another start writes it sees the old file or the new one, never half.
bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    const std::wstring temporary = path + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
                    written == bytes.size();
    CloseHandle(file);
    if (!ok || MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

void ReplaceAll(std::string& text, const std::string& key, const std::string& value)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

// The command line after the program's own name, by the rule the C runtime
// splits it with: a quoted first word ends at the next quote, a bare one at
// the first blank.
std::wstring ArgumentsTail()
{
    const wchar_t* p = GetCommandLineW();
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"')
            ++p;
        if (*p == L'"')
            ++p;
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

void InheritStandardHandles(STARTUPINFOW& startup)
{
    HANDLE handles[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                         GetStdHandle(STD_ERROR_HANDLE)};
    bool any = false;
    for (HANDLE& h : handles) {
        if (h == INVALID_HANDLE_VALUE)
            h = nullptr;
        if (h != nullptr && SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
            any = true;
    }
    if (!any) {
        // No redirected output: the manager looks for its parent's console to
        // write a station check to, and the parent is this program.
        AttachConsole(ATTACH_PARENT_PROCESS);
        return;
    }
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const std::wstring demo = OwnFolder();
    const std::wstring station = demo + L"\\station";
    const std::wstring templates = demo + L"\\template";
    const std::wstring manager = Parent(demo) + L"\\NimlaCalibManager.exe";
    if (demo.empty() || GetFileAttributesW(manager.c_str()) == INVALID_FILE_ATTRIBUTES)
        return Fail(L"找不到标定管理程序:", L"the manager program is not there:", manager);

    std::wstring home = Environment(L"NIMLA_DEMO_HOME");
    if (home.empty()) {
        const std::wstring local = Environment(L"LOCALAPPDATA");
        if (local.empty())
            return Fail(L"没有用户数据目录 (LOCALAPPDATA)", L"no per-user data folder (LOCALAPPDATA)", L"");
        home = local + L"\\NimlaDemo";
    }
    for (const wchar_t* sub : {L"", L"\\calib", L"\\markers"})
        if (!MakeFolder(home + sub))
            return Fail(L"无法创建演示站目录:", L"cannot make the demo station's folder:", home + sub);

    // Calibration data and the marker: copied once, then the operator's own.
    const struct {
        const wchar_t* file;
        const wchar_t* into;
    } seeds[] = {{L"calib.ini", L"\\calib"}, {L"CalibResult.ini", L"\\calib"}, {L"dyno_gas_flow.mrk", L"\\markers"}};
    for (const auto& seed : seeds)
        CopyFileW((templates + L"\\" + seed.file).c_str(), (home + seed.into + L"\\" + seed.file).c_str(), TRUE);

    // Written again at every start, so the copy follows the install.
    std::string text;
    if (!ReadAll(templates + L"\\station.ini.in", text))
        return Fail(L"缺少演示站文件模板:", L"the demo station file's template is missing:",
                    templates + L"\\station.ini.in");
    ReplaceAll(text, "@STATION@", Utf8(station));
    ReplaceAll(text, "@DATA@", Utf8(home));
    ReplaceAll(text, "@PROGRAM@", Utf8(manager));
    const std::wstring stationFile = home + L"\\station.ini";
    if (!WriteWhole(stationFile, text))
        return Fail(L"无法写入演示站文件:", L"cannot write the demo station file:", stationFile);

    SetEnvironmentVariableW(L"NIMLA_SYSTEM_DIR", (station + L"\\sysenv").c_str());
    SetEnvironmentVariableW(L"NIMLA_STATION_FILE", stationFile.c_str());

    std::wstring commandLine = L"\"" + manager + L"\"";
    const std::wstring tail = ArgumentsTail();
    if (!tail.empty())
        commandLine += L" " + tail;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    InheritStandardHandles(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(manager.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return Fail(L"无法启动标定管理程序:", L"cannot start the manager program:", manager);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = kStartFailed;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
