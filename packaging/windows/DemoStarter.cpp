// NimlaDemo.exe: the installed demo station's starter on Windows.
//
// The demo's SysENV.dll must never lie beside the manager's program, where
// the loader would find it before a station's own, so the demo keeps its
// pieces in a folder of their own and this starter hands the installed
// manager the environment that points there, as demo/prepare.sh does on
// Linux: NIMLA_SYSTEM_DIR (the demo's SysENV.dll), NIMLA_STATION_FILE (a
// per-user copy of the station file, since calibration data is written and a
// program folder is not the user's to write) and NIMLA_OPERATOR_FILE (the
// demo operator's, made at the first start; DemoOperator.h). The arguments
// go on to the manager untouched; its exit status is the starter's.
//
// Layout (station/CMakeLists.txt, NIMLA_DEMO_INSTALL_DIR "demo/station"):
//   <install>\NimlaCalibManager.exe
//   <install>\demo\NimlaDemo.exe           this program
//   <install>\demo\template\               station.ini.in, calib.ini, CalibResult.ini, dyno_gas_flow.mrk
//   <install>\demo\station\sysenv\SysENV.dll, \components\*.cal, \lib\*.dll,
//                                        \bin\nimla-add-operator.exe
// The per-user copy: NIMLA_DEMO_HOME, else %LOCALAPPDATA%\NimlaDemo; the
// operator file NIMLA_OPERATOR_FILE, else operators.ini there.
//
// Exit 9: the station copy or the demo operator could not be made, or the
// manager not started (said on standard error when there is one, else in a
// message box).
#include <windows.h>

#include <string>

#include "DemoOperator.h"
#include "StarterSupport.h"

using namespace nimla::demo;

namespace {

constexpr int kStartFailed = 9;

int Fail(const wchar_t* zh, const wchar_t* en, const std::wstring& detail)
{
    Say(std::wstring(Chinese() ? zh : en) + L"\n" + detail, true);
    return kStartFailed;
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
    if (demo.empty() || !Exists(manager))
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

    std::wstring operators = Environment(L"NIMLA_OPERATOR_FILE");
    if (operators.empty())
        operators = home + L"\\operators.ini";
    std::wstring problem;
    if (!PrepareDemoOperator(station + L"\\bin\\nimla-add-operator.exe", operators, problem))
        return Fail(L"无法保存演示操作员:", L"cannot store the demo operator:", problem);

    SetEnvironmentVariableW(L"NIMLA_SYSTEM_DIR", (station + L"\\sysenv").c_str());
    SetEnvironmentVariableW(L"NIMLA_STATION_FILE", stationFile.c_str());
    SetEnvironmentVariableW(L"NIMLA_OPERATOR_FILE", operators.c_str());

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
