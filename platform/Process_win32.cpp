// Child processes on Windows. A child is this program's file started with
// CreateProcessA; the handles it keeps are exactly the ones its start names
// (the attribute list's handle list: everything else stays behind even with
// inheritance switched on); a job object that kills on close ends it with
// us. Anonymous pipes cannot be waited on or overlapped, so a wait that
// reads one polls it between short waits on the process.
#include "platform/Process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace nimla::platform {

namespace {

// Between two looks at a pipe while a child runs: short against a day's
// call marks, long enough to cost nothing.
constexpr DWORD kPipePollMs = 10;
constexpr char kRoleArgument[] = "--nimla-isolated-role";
constexpr char kRolePipeVariable[] = "NIMLA_ISOLATED_FD";
constexpr char kRoleTag[4] = {'N', 'I', 'S', 'O'};
constexpr std::size_t kMaxRoleMessage = 1 << 20;

HANDLE Native(Handle h) { return reinterpret_cast<HANDLE>(h); }

std::atomic<bool> gTerminationRequested{false};
// The child a console's control event ends; set by PassOnTerminationRequests.
std::atomic<HANDLE> gChild{nullptr};

std::string ThisProgramFile()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return std::string();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768)
            return std::string();
        path.resize(path.size() * 2);
    }
}

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// One argument as the C runtime's argv parser gives it back whole: quoted
// when it holds a blank or a quote (or is empty), a quote escaped, and the
// backslashes before a quote or the closing quote doubled. A double-byte
// character is one unit: its trail byte may be 0x5C, which the parser,
// reading characters, never takes for a backslash.
void AppendArgument(std::string& line, const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += arg;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        const char c = arg[i];
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(2 * backslashes + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < arg.size())
            line += arg[++i];
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

bool SameName(const char* entry, const std::string& name)
{
    return _strnicmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=';
}

// Ours with `set` over it; names compare as Windows compares them, without
// case.
std::string EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& set)
{
    std::string block;
    if (char* env = GetEnvironmentStringsA()) {
        for (const char* e = env; *e != '\0'; e += std::strlen(e) + 1) {
            const bool replaced =
                std::any_of(set.begin(), set.end(), [e](const auto& entry) { return SameName(e, entry.first); });
            if (!replaced)
                block.append(e).push_back('\0');
        }
        FreeEnvironmentStringsA(env);
    }
    for (const auto& [name, value] : set)
        block.append(name).append("=").append(value).push_back('\0');
    if (block.empty())
        block.push_back('\0');
    block.push_back('\0');
    return block;
}

// Kills every process assigned to it when the last handle to it closes,
// which is when this process ends, however it ends. The children's own
// children may leave it: only the child we wait on goes with us.
HANDLE EndWithUsJob()
{
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectA(nullptr, nullptr);
        if (made != nullptr) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
            limits.BasicLimitInformation.LimitFlags =
                JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
            if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
                CloseHandle(made);
                made = nullptr;
            }
        }
        return made;
    }();
    return job;
}

bool UsableStdHandle(HANDLE h)
{
    // Before Windows 8 a console's handles are pseudo handles (the low two
    // bits set) that a handle list refuses; a child finds its console anyway.
    const bool consolePseudoHandle = (reinterpret_cast<std::uintptr_t>(h) & 3) == 3;
    return h != nullptr && h != INVALID_HANDLE_VALUE && !consolePseudoHandle && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// The handles a start hands down, inheritable for the start only.
class InheritanceForStart {
public:
    void Add(HANDLE h)
    {
        if (h == nullptr || h == INVALID_HANDLE_VALUE)
            return;
        if (std::find(handles_.begin(), handles_.end(), h) != handles_.end())
            return;
        DWORD flags = 0;
        if (!GetHandleInformation(h, &flags))
            return;
        handles_.push_back(h);
        flags_.push_back(flags);
        SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    ~InheritanceForStart()
    {
        for (std::size_t i = 0; i < handles_.size(); ++i)
            SetHandleInformation(handles_[i], HANDLE_FLAG_INHERIT, flags_[i] & HANDLE_FLAG_INHERIT);
    }
    std::vector<HANDLE>& Handles() { return handles_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<DWORD> flags_;
};

// What can be read now, to `received`; false once the writer has closed.
bool DrainPipe(HANDLE pipe, char* buffer, DWORD size, const std::function<void(const char*, std::size_t)>& received)
{
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return false;
        if (available == 0)
            return true;
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, std::min(available, size), &got, nullptr) || got == 0)
            return false;
        if (received)
            received(buffer, got);
    }
}

bool IsExceptionCode(DWORD code)
{
    // Error severity with the system's facility, or the debugging events
    // an unhandled breakpoint or single step ends a process with.
    return (code & 0xF0000000u) == 0xC0000000u || (code >= 0x80000001u && code <= 0x80000004u);
}

ProcessEnd EndFromExitCode(DWORD code)
{
    ProcessEnd end;
    end.started = true;
    end.status = static_cast<int>(code);
    if (IsExceptionCode(code))
        end.signal = static_cast<int>(code);
    else if (code == 3)
        end.signal = SIGABRT;  // the C runtime's abort() leaves only this
    else
        end.exited = true;
    return end;
}

BOOL WINAPI OnConsoleControl(DWORD)
{
    gTerminationRequested = true;
    if (HANDLE child = gChild.load())
        TerminateProcess(child, static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    // Handled: this process goes on to make the bench safe.
    return TRUE;
}

}  // namespace

ProcessId StartThisProgram(const std::vector<std::string>& arguments, const StartOptions& options)
{
    return StartProgram(ThisProgramFile(), arguments, options);
}

ProcessId StartProgram(const std::string& programFile, const std::vector<std::string>& arguments,
                       const StartOptions& options)
{
    if (programFile.empty() || arguments.empty())
        return -1;
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += ' ';
        AppendArgument(line, arguments[i]);
    }
    std::string environment = EnvironmentBlock(options.environment);

    STARTUPINFOEXA info{};
    info.StartupInfo.cb = sizeof info;
    InheritanceForStart inherited;
    for (Handle h : options.inheritedHandles)
        inherited.Add(Native(h));
    // The child writes where we write (a component's messages, the
    // manager's own lines on standard error).
    HANDLE* std[] = {&info.StartupInfo.hStdInput, &info.StartupInfo.hStdOutput, &info.StartupInfo.hStdError};
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int k = 0; k < 3; ++k) {
        HANDLE h = GetStdHandle(which[k]);
        if (UsableStdHandle(h)) {
            *std[k] = h;
            inherited.Add(h);
        }
    }
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;

    std::vector<char> attributeSpace;
    const bool inherit = !inherited.Handles().empty();
    if (inherit) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributeSpace.resize(size);
        info.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeSpace.data());
        if (!InitializeProcThreadAttributeList(info.lpAttributeList, 1, 0, &size))
            return -1;
        if (!UpdateProcThreadAttribute(info.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       inherited.Handles().data(), inherited.Handles().size() * sizeof(HANDLE),
                                       nullptr, nullptr)) {
            DeleteProcThreadAttributeList(info.lpAttributeList);
            return -1;
        }
    }
    // Suspended until it is in the job: not one instruction of it runs
    // outside.
    HANDLE job = options.endWithParent ? EndWithUsJob() : nullptr;
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | (job != nullptr ? CREATE_SUSPENDED : 0);
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessA(programFile.c_str(), line.data(), nullptr, nullptr, inherit ? TRUE : FALSE, flags,
                                   environment.data(), nullptr, &info.StartupInfo, &started);
    if (inherit)
        DeleteProcThreadAttributeList(info.lpAttributeList);
    if (!ok)
        return -1;
    if (job != nullptr) {
        if (!AssignProcessToJobObject(job, started.hProcess)) {
            // A child that would outlive us is worse than none.
            TerminateProcess(started.hProcess, 127);
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
            return -1;
        }
        ResumeThread(started.hThread);
    }
    CloseHandle(started.hThread);
    return reinterpret_cast<ProcessId>(started.hProcess);
}

ProcessEnd WaitForProcess(ProcessId child, Handle readEnd,
                          const std::function<void(const char*, std::size_t)>& received)
{
    ProcessEnd end;
    HANDLE process = Native(child);
    if (child == -1 || process == nullptr)
        return end;
    std::vector<char> buffer(64 * 1024);
    bool reading = readEnd != kNoHandle;
    for (;;) {
        if (reading)
            reading = DrainPipe(Native(readEnd), buffer.data(), static_cast<DWORD>(buffer.size()), received);
        const DWORD wait = WaitForSingleObject(process, reading ? kPipePollMs : INFINITE);
        if (wait == WAIT_OBJECT_0)
            break;
        if (wait == WAIT_FAILED)
            return end;
    }
    if (readEnd != kNoHandle)
        DrainPipe(Native(readEnd), buffer.data(), static_cast<DWORD>(buffer.size()), received);
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code))
        end = EndFromExitCode(code);
    HANDLE expected = process;
    gChild.compare_exchange_strong(expected, nullptr);
    CloseHandle(process);
    return end;
}

void PassOnTerminationRequests(ProcessId child)
{
    gChild = Native(child);
    static const bool installed = SetConsoleCtrlHandler(&OnConsoleControl, TRUE) != 0;
    (void)installed;
    // One that came before the child was there still reaches it.
    if (gTerminationRequested)
        TerminateProcess(Native(child), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

bool TerminationRequested()
{
    // The session ending: the manager's window was told, and starting it
    // again now would only race the system's end.
    return gTerminationRequested || GetSystemMetrics(SM_SHUTTINGDOWN) != 0;
}

bool RunIsolatedRole(const IsolatedRole& role, const std::string& input, unsigned timeoutMs)
{
    Handle readEnd = kNoHandle, writeEnd = kNoHandle;
    if (!MakePipe(readEnd, writeEnd))
        return false;
    const std::string program = ThisProgramFile();
    StartOptions options;
    options.endWithParent = true;
    options.environment.emplace_back(kRolePipeVariable, std::to_string(readEnd));
    options.inheritedHandles.push_back(readEnd);
    const ProcessId child = StartProgram(program, {program, kRoleArgument, role.name}, options);
    ClosePipeEnd(readEnd);
    if (child == -1) {
        ClosePipeEnd(writeEnd);
        return false;
    }
    // Written beside the wait: a role that never reads cannot hold this
    // process past the deadline. Its end breaks the pipe and the write.
    std::string message(kRoleTag, sizeof kRoleTag);
    message.append(role.name).push_back('\0');
    message += input;
    std::thread writer([&message, writeEnd]() mutable {
        WriteAll(writeEnd, message.data(), message.size());
        ClosePipeEnd(writeEnd);
    });
    HANDLE process = Native(child);
    bool ran = false;
    if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0) {
        DWORD code = 1;
        ran = GetExitCodeProcess(process, &code) && code == 0;
    } else {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
    writer.join();
    return ran;
}

void ServeIsolatedRole(int argc, char** argv, const IsolatedRole* roles, std::size_t count)
{
    if (argc != 3 || argv == nullptr || argv[1] == nullptr || argv[2] == nullptr ||
        std::strcmp(argv[1], kRoleArgument) != 0)
        return;
    const IsolatedRole* role = nullptr;
    for (std::size_t i = 0; i < count; ++i)
        if (roles[i].name != nullptr && std::strcmp(roles[i].name, argv[2]) == 0)
            role = &roles[i];
    if (role == nullptr)
        return;
    Handle pipe = TakeInheritedPipe(kRolePipeVariable);
    if (pipe == kNoHandle)
        return;
    const std::string message = ReadToEnd(pipe, kMaxRoleMessage);
    ClosePipeEnd(pipe);
    std::string head(kRoleTag, sizeof kRoleTag);
    head.append(role->name).push_back('\0');
    if (message.compare(0, head.size(), head) != 0)
        return;
    EndProcessNow(role->run(message.substr(head.size())) ? 0 : 1);
}

std::string ProcessEndText(const ProcessEnd& end)
{
    if (end.exited)
        return "exit status " + std::to_string(end.status);
    if (end.signal == SIGABRT)
        return "SIGABRT (abort(), exit code " + std::to_string(end.status) + ")";
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(end.signal));
    return std::string("exception ") + code + " (" + SignalName(end.signal) + ")";
}

int ProcessEndStatus(const ProcessEnd& end)
{
    return end.status;
}

bool MakePipe(Handle& readEnd, Handle& writeEnd)
{
    // Not inheritable: a start hands down only what it names.
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, nullptr, 0))
        return false;
    readEnd = reinterpret_cast<Handle>(r);
    writeEnd = reinterpret_cast<Handle>(w);
    return true;
}

void ClosePipeEnd(Handle& handle)
{
    if (handle != kNoHandle)
        CloseHandle(Native(handle));
    handle = kNoHandle;
}

bool WriteAll(Handle handle, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 16));
        if (!WriteFile(Native(handle), p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}

std::string ReadAvailable(Handle handle, std::size_t limit)
{
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        DWORD available = 0;
        if (!PeekNamedPipe(Native(handle), nullptr, 0, nullptr, &available, nullptr) || available == 0)
            break;
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>({sizeof buffer, available, limit - text.size()}));
        if (!ReadFile(Native(handle), buffer, want, &got, nullptr) || got == 0)
            break;
        text.append(buffer, got);
    }
    return text;
}

std::string ReadToEnd(Handle handle, std::size_t limit)
{
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - text.size()));
        if (!ReadFile(Native(handle), buffer, want, &got, nullptr) || got == 0)
            break;
        text.append(buffer, got);
    }
    return text;
}

Handle TakeInheritedPipe(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return kNoHandle;
    const std::string text = value;
    SetEnvironmentVariableA(name, nullptr);
    _putenv((std::string(name) + "=").c_str());
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || number <= 0 || number > 0x7FFFFFFF)
        return kNoHandle;
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number));
    // Our standard streams may be pipes too; they are never what was handed
    // down.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        if (GetStdHandle(which) == h)
            return kNoHandle;
    if (GetFileType(h) != FILE_TYPE_PIPE || !SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0))
        return kNoHandle;
    return static_cast<Handle>(number);
}

std::string SignalName(int signal)
{
    struct Name {
        DWORD code;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
        {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
        {0xC0000008u, "EXCEPTION_INVALID_HANDLE"},
        {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION"},
        {0xC0000025u, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
        {0xC0000026u, "EXCEPTION_INVALID_DISPOSITION"},
        {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
        {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND"},
        {0xC000008Eu, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT"},
        {0xC0000090u, "EXCEPTION_FLT_INVALID_OPERATION"},
        {0xC0000091u, "EXCEPTION_FLT_OVERFLOW"},
        {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK"},
        {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW"},
        {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {0xC0000095u, "EXCEPTION_INT_OVERFLOW"},
        {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
        {0xC00000FDu, "EXCEPTION_STACK_OVERFLOW"},
        {0xC000013Au, "STATUS_CONTROL_C_EXIT"},
        {0xC0000374u, "STATUS_HEAP_CORRUPTION"},
        {0xC0000409u, "STATUS_STACK_BUFFER_OVERRUN"},
        {0x80000001u, "EXCEPTION_GUARD_PAGE"},
        {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {0x80000003u, "EXCEPTION_BREAKPOINT"},
        {0x80000004u, "EXCEPTION_SINGLE_STEP"},
    };
    if (signal == SIGABRT)
        return "SIGABRT";
    for (const Name& n : kNames)
        if (n.code == static_cast<DWORD>(signal))
            return n.text;
    char text[32];
    if (IsExceptionCode(static_cast<DWORD>(signal)))
        std::snprintf(text, sizeof text, "exception 0x%08X", static_cast<unsigned>(signal));
    else
        std::snprintf(text, sizeof text, "signal %d", signal);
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
