/*
 * Starts programs by fork and exec, drains their pipe until they end, and turns the wait status
 * into a ProcessEnd that the text and status functions read. PassOnTerminationRequests takes the
 * id from a start call and belongs before WaitForProcess, which forgets that id once the child is
 * reaped. Both share gChild with the signal handler, while gTerminationRequested stays set after
 * the first request. Isolated roles skip exec and run in a forked copy under a deadline.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Gbk.h"

extern char** environ;

namespace nimla::platform {

namespace {

// Written by the signal handler or read in it, hence volatile sig_atomic_t. 0 means no child: the
// handler's > 0 test matters because kill with 0 would signal the whole process group.
volatile sig_atomic_t gChild = 0;
volatile sig_atomic_t gTerminationRequested = 0;

int Fd(Handle h) { return static_cast<int>(h); }

// Only stores a flag and calls kill, which a signal handler may do. The child gets the same signal
// that came here.
void OnTerminationRequest(int signal)
{
    gTerminationRequested = 1;
    if (gChild > 0)
        kill(static_cast<pid_t>(gChild), signal);
}

std::string ThisProgramFile()
{
    char path[4096];
    // readlink adds no terminator, so one byte is kept back for it. A result of 4095 bytes may be
    // cut short and counts as failure; the empty name then makes the start return -1.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path - 1)
        return std::string();
    path[n] = '\0';
    return path;
}

bool MakeDirectory(const std::string& dir)
{
    // An existing name passes only when it leads to a directory. Parents are not made, so callers
    // go from the top down.
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat st{};
        return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

// program: the file's name as the system takes it.
ProcessId StartNativeProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const StartOptions& options)
{
    if (program.empty() || arguments.empty())
        return -1;
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls are allowed.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    // An inherited entry is dropped only when the whole name matches: for PATH, "PATH=/bin" goes,
    // but "PATHS=x" stays because its fifth character is not '='.
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        for (const auto& [name, value] : options.environment) {
            const std::size_t n = name.size();
            if (std::strncmp(*e, name.c_str(), n) == 0 && (*e)[n] == '=')
                replaced = true;
        }
        if (!replaced)
            envText.emplace_back(*e);
    }
    for (const auto& [name, value] : options.environment)
        envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envText must be complete before pointers into it are taken, as growing it could move the
    // strings.
    for (const std::string& e : envText)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<int> keep;
    for (Handle h : options.inheritedHandles)
        keep.push_back(Fd(h));

    // Taken before fork, so the child can compare: once the parent is dead, getppid gives another
    // id.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (options.endWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have died before the line above took effect.
            if (getppid() != parent)
                _exit(127);
        }
        // Our own termination handlers must not survive into the child.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int fd : keep) {
            const int flags = fcntl(fd, F_GETFD);
            // Descriptor flags belong to each process, so clearing this one in the child leaves
            // the parent's handle closed in programs started later.
            if (flags >= 0)
                fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. The caller already holds a valid id by then and learns
        // of the failure as exit status 127 from WaitForProcess.
        _exit(127);
    }
    return pid;
}

}  // namespace

ProcessId StartThisProgram(const std::vector<std::string>& arguments, const StartOptions& options)
{
    return StartNativeProgram(ThisProgramFile(), arguments, options);
}

ProcessId StartProgram(const std::string& programFile, const std::vector<std::string>& arguments,
                       const StartOptions& options)
{
    return StartNativeProgram(GbkToUtf8(programFile), arguments, options);
}

ProcessEnd WaitForProcess(ProcessId child, Handle readEnd,
                          const std::function<void(const char*, std::size_t)>& received)
{
    // The pipe's hang-up is the child's end as a rule; the short poll covers
    // a child whose own children still hold its end of the pipe.
    constexpr int kPollMs = 100;
    ProcessEnd end;
    int status = 0;
    bool reading = readEnd != kNoHandle;
    char buffer[4096];
    pid_t got = 0;
    for (;;) {
        if (reading) {
            struct pollfd p{Fd(readEnd), POLLIN, 0};
            const int ready = poll(&p, 1, kPollMs);
            if (ready > 0) {
                const ssize_t n = read(Fd(readEnd), buffer, sizeof buffer);
                // Without `received` the bytes are still read and dropped, so the child does not
                // block on a full pipe.
                if (n > 0 && received)
                    received(buffer, static_cast<std::size_t>(n));
                else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                    reading = false;
            } else if (ready < 0 && errno != EINTR) {
                reading = false;
            }
        }
        // While the pipe is open this only looks, and the poll above sets the pace. After end of
        // file or an error there is nothing left to drain, so it may block.
        got = waitpid(static_cast<pid_t>(child), &status, reading ? WNOHANG : 0);
        if (got == static_cast<pid_t>(child))
            break;
        // With no such child waitpid fails with ECHILD, and `end` goes back with started still
        // false.
        if (got < 0 && errno != EINTR)
            return end;
    }
    if (readEnd != kNoHandle) {
        // The child may have written between the last read and its end. ReadAvailable does not
        // wait, so a grandchild holding the pipe cannot stall this; `received` may get up to 1 MiB
        // in one call.
        const std::string rest = ReadAvailable(readEnd, 1 << 20);
        if (!rest.empty() && received)
            received(rest.data(), rest.size());
    }
    end.started = true;
    if (WIFEXITED(status)) {
        end.exited = true;
        end.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    // Once reaped, the id may be given to another process, so later signals must not be sent to
    // it.
    if (gChild == static_cast<sig_atomic_t>(child))
        gChild = 0;
    return end;
}

void PassOnTerminationRequests(ProcessId child)
{
    // Set before the handlers go in, so the first signal they catch already finds the child.
    gChild = static_cast<sig_atomic_t>(child);
    struct sigaction action{};
    action.sa_handler = &OnTerminationRequest;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes an interrupted read or waitpid. poll still fails with EINTR, which
    // WaitForProcess takes as nothing new.
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
    // One that came before the child was there still reaches it.
    if (gTerminationRequested != 0)
        kill(static_cast<pid_t>(child), SIGTERM);
}

bool TerminationRequested()
{
    // Nothing here resets the flag, so a child registered after a request gets SIGTERM at once,
    // whichever signal came first.
    return gTerminationRequested != 0;
}

bool RunIsolated(bool (*fn)(void*), void* context, unsigned timeoutMs)
{
    // Text still buffered at fork would be written twice, since the child flushes its copy too.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const bool ok = fn(context);
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    // Checks the child before the clock, so even timeoutMs 0 gives it one look. With 12, the
    // checks fall at about 0, 5, 10 and 15 ms, and the last one kills.
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        // A child ended by a signal fails WIFEXITED, so a fault in fn gives false just as a false
        // result does.
        if (got == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (got < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, so that no zombie is left behind.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        const struct timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

namespace {

// Carries two borrowed pointers through RunIsolated's single void*. They hold in the forked copy
// because its memory has the same addresses.
struct RoleCall {
    const IsolatedRole* role;
    const std::string* input;
};

bool RunRoleCall(void* context)
{
    const auto* call = static_cast<const RoleCall*>(context);
    return call->role->run(*call->input);
}

}  // namespace

bool RunIsolatedRole(const IsolatedRole& role, const std::string& input, unsigned timeoutMs)
{
    RoleCall call{&role, &input};
    return RunIsolated(&RunRoleCall, &call, timeoutMs);
}

// A copy of the process runs the role: nothing is started for it.
void ServeIsolatedRole(int, char**, const IsolatedRole*, std::size_t) {}

std::string ProcessEndText(const ProcessEnd& end)
{
    if (end.exited)
        return "exit status " + std::to_string(end.status);
    return "signal " + std::to_string(end.signal) + " (" + SignalName(end.signal) + ")";
}

int ProcessEndStatus(const ProcessEnd& end)
{
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    return end.exited ? end.status : 128 + end.signal;
}

bool MakePipe(Handle& readEnd, Handle& writeEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

void ClosePipeEnd(Handle& handle)
{
    if (handle != kNoHandle)
        close(Fd(handle));
    // Makes a second call on the same variable do nothing, rather than close a number that may
    // have been reused.
    handle = kNoHandle;
}

bool WriteAll(Handle handle, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(Fd(handle), p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write may take only a part: if 4096 of 10000 bytes went, the next round sends the
        // remaining 5904.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadAvailable(Handle handle, std::size_t limit)
{
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        struct pollfd p{Fd(handle), POLLIN, 0};
        // Timeout 0 keeps this from waiting. POLLHUP is let through as well: with the writer gone
        // and the pipe empty, read returns 0 and ends the loop.
        if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP)) == 0)
            break;
        const ssize_t n = read(Fd(handle), buffer, std::min(sizeof buffer, limit - text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

std::string ReadToEnd(Handle handle, std::size_t limit)
{
    std::string text;
    char buffer[4096];
    while (text.size() < limit) {
        // Waits for data or end of file, which comes only when every copy of the write end is
        // closed, this process's own included. A limit of 5000 allows reads of at most 4096, then
        // 904.
        const ssize_t n = read(Fd(handle), buffer, std::min(sizeof buffer, limit - text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

Handle TakeInheritedPipe(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return kNoHandle;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    // The whole value must be a decimal number, so "7x" is refused, and so are 0 to 2, the
    // standard streams.
    const bool number = end != value && *end == '\0' && fd > 2 && fd < 65536;
    // Done before the result is judged, so a bad value is not inherited either. `value` must not
    // be read after this.
    unsetenv(name);
    if (!number)
        return kNoHandle;
    struct stat st{};
    // A number that is not open, or is open on something other than a pipe, is refused.
    if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode))
        return kNoHandle;
    const int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags < 0 || fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC) != 0)
        return kNoHandle;
    return static_cast<Handle>(fd);
}

std::string SignalName(int signal)
{
    switch (signal) {
    case SIGABRT: return "SIGABRT";
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGKILL: return "SIGKILL";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "SIGPIPE";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal " + std::to_string(signal);
    }
}

std::string StateDirectory()
{
    std::string base;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    // Only absolute paths count: a relative XDG_STATE_HOME falls back to HOME, and a relative HOME
    // gives "".
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return std::string();
        base = std::string(home) + "/.local";
        if (!MakeDirectory(base))
            return std::string();
        base += "/state";
    }
    if (!MakeDirectory(base))
        return std::string();
    const std::string dir = base + "/nimla";
    return MakeDirectory(dir) ? Utf8ToGbk(dir) : std::string();
}

std::string LocalTimeText()
{
    const time_t now = time(nullptr);
    struct tm local{};
    // Stays empty when localtime_r fails.
    char text[32] = "";
    if (localtime_r(&now, &local) != nullptr)
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool DisplayAvailable()
{
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    // These Qt platforms show nothing on a screen, so they outrank DISPLAY. Comparing prefixes
    // also matches a name followed by options after a colon.
    if (qpa != nullptr && (std::strncmp(qpa, "offscreen", 9) == 0 || std::strncmp(qpa, "minimal", 7) == 0))
        return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

void EndProcessNow(int status)
{
    // _exit does not flush stdio, so buffered output would be lost without this.
    std::fflush(nullptr);
    _exit(status);
}

}  // namespace nimla::platform
