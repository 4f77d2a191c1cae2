/*
 * Stores the demo operator by running a separate adder program, and shows the user the password
 * when the adder made one up. PrepareDemoOperator picks between a password chosen in the
 * environment and a generated one, and builds the arguments to match. RunAdder then starts the
 * process, feeds its input, collects its output and waits for its exit status. A generated
 * password reaches this code only through that output, so it is shown before the function returns.
 */
#include "DemoOperator.h"

#include <windows.h>

#include "StarterSupport.h"

namespace nimla::demo {

namespace {

// Runs the adder with the input on its standard input and its standard
// output read back. The password goes on standard input, never on a command
// line another user could read.
bool RunAdder(const std::wstring& adder, const std::wstring& arguments, const std::string& input,
              std::string& output, DWORD& status)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0))
        return false;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return false;
    }
    // Our own ends must not be inherited: an adder holding a copy of inWrite would never see the
    // end of its input.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // With no usable error handle the adder is started without one rather than not at all.
    if (startup.hStdError == INVALID_HANDLE_VALUE ||
        (startup.hStdError != nullptr && !SetHandleInformation(startup.hStdError, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)))
        startup.hStdError = nullptr;
    std::wstring commandLine = L"\"" + adder + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(adder.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &process) != 0;
    // The adder has its own copies by now. While ours of outWrite stayed open, the read loop below
    // would never end.
    CloseHandle(outWrite);
    CloseHandle(inRead);
    if (started) {
        DWORD written = 0;
        if (!input.empty())
            WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    }
    CloseHandle(inWrite);
    if (!started) {
        CloseHandle(outRead);
        return false;
    }
    char buffer[512];
    DWORD got = 0;
    output.clear();
    while (ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(outRead);
    CloseHandle(process.hThread);
    // The output is drained before this wait, so the adder cannot hang on a full pipe while we
    // wait for it.
    WaitForSingleObject(process.hProcess, INFINITE);
    // Counts as a failure if the exit code cannot be read.
    status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace

bool PrepareDemoOperator(const std::wstring& adder, const std::wstring& operatorFile, std::wstring& problem)
{
    if (!Exists(adder))
        return true;
    const std::wstring chosen = Environment(L"NIMLA_DEMO_PASSWORD");
    const bool generate = chosen.empty();
    // A generated password is made only once; a chosen one goes on to the adder at every start.
    if (generate && Exists(operatorFile))
        return true;

    const std::wstring arguments =
        std::wstring(generate ? L"--generate " : L"") + L"\"" + operatorFile + L"\" demo D01 3";
    std::string output;
    DWORD status = 1;
    // RunAdder returning true means only that the adder ran; its exit status must be zero as well.
    if (!RunAdder(adder, arguments, generate ? std::string() : Ansi(chosen) + "\n", output, status) || status != 0) {
        problem = adder;
        return false;
    }
    if (generate) {
        // Drops the line end the adder printed: "abc\r\n" becomes "abc".
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
            output.pop_back();
        const std::wstring password = FromAnsi(output);
        Say(Chinese() ? L"首次启动: 演示操作员为 \"demo\", 密码为   " + password + L"\n仅显示这一次; " + operatorFile +
                            L" 只保存其散列值。\n(设置 NIMLA_DEMO_PASSWORD 可自选密码; 删除该文件可重新生成)"
                      : L"first start: the demo operator is \"demo\" with the password   " + password +
                            L"\nit is shown this once; " + operatorFile +
                            L" keeps only its hash.\n(set NIMLA_DEMO_PASSWORD to choose your own; delete that file "
                            L"to get a new one)",
            false);
    }
    return true;
}

}  // namespace nimla::demo
