// The Windows program gets its supervisor together with its native window:
// until then nothing here starts a process, so the program runs its window
// directly, as it always has there. What does not depend on processes
// works as on Linux.
#include "platform/Process.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace nimla::platform {

ProcessId StartThisProgram(const std::vector<std::string>&, const StartOptions&) { return -1; }
ProcessEnd WaitForProcess(ProcessId, Handle, const std::function<void(const char*, std::size_t)>&)
{
    return ProcessEnd{};
}
void PassOnTerminationRequests(ProcessId) {}
bool TerminationRequested() { return false; }
bool RunIsolated(bool (*)(void*), void*, unsigned) { return false; }
bool MakePipe(Handle&, Handle&) { return false; }
void ClosePipeEnd(Handle& handle) { handle = kNoHandle; }
bool WriteAll(Handle, const void*, std::size_t) { return false; }
std::string ReadAvailable(Handle, std::size_t) { return std::string(); }
std::string ReadToEnd(Handle, std::size_t) { return std::string(); }
Handle TakeInheritedPipe(const char*) { return kNoHandle; }

std::string SignalName(int signal)
{
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08X", static_cast<unsigned>(signal));
    return text;
}

std::string StateDirectory()
{
    const char* appData = std::getenv("LOCALAPPDATA");
    if (appData == nullptr || appData[0] == '\0')
        return std::string();
    const std::string dir = std::string(appData) + "\\nimla";
    if (!CreateDirectoryA(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return std::string();
    return dir;
}

std::string LocalTimeText()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return text;
}

bool DisplayAvailable() { return true; }

void EndProcessNow(int status)
{
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace nimla::platform
