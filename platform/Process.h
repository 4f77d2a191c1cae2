#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Child processes of the manager's own program, the pipes between them, and
// the signals that end them: what the supervising process needs.
//
// Handles are the system's descriptors (file descriptors on Linux). Every
// handle made here is closed in programs started later unless it is named in
// StartOptions::inheritedHandles.

namespace nimla::platform {

using ProcessId = std::intptr_t;
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

struct ProcessEnd {
    bool started = false;  // false: there was no such child to wait for
    bool exited = false;   // true: ended through exit with `status`
    int status = 0;        // Windows: the process's exit code, whatever ended it
    // When !exited: the signal that ended it; on Windows the exception code
    // of a fault nothing handled (0xC0000005 and the like), or SIGABRT for
    // the C runtime's abort(), which ends the process with exit code 3.
    int signal = 0;
};

struct StartOptions {
    // Set (name, value) in the child's environment, over the inherited one.
    std::vector<std::pair<std::string, std::string>> environment;
    // Handles the child keeps, under the same numbers.
    std::vector<Handle> inheritedHandles;
    // The child is ended (SIGKILL) when this process dies, however it dies:
    // the line's program that started us holds our id, not the child's.
    bool endWithParent = false;
};

// Starts this very program file again with `arguments` (position 0 stays as
// given: it names the instance mark and the socket). -1 when it cannot. On
// Windows the id is the process's handle, owned by the caller's wait.
ProcessId StartThisProgram(const std::vector<std::string>& arguments, const StartOptions& options);
// The same for another program file (GBK path); the child's argv is
// `arguments` byte for byte.
ProcessId StartProgram(const std::string& programFile, const std::vector<std::string>& arguments,
                       const StartOptions& options);

// Waits for that child's end, handing what arrives on readEnd meanwhile (and
// what is left in it at the end) to `received` as it comes, so that a child
// writing more than a pipe holds is never held up. Termination requests
// arriving meanwhile are passed on (see PassOnTerminationRequests) and the
// wait goes on.
ProcessEnd WaitForProcess(ProcessId child, Handle readEnd,
                          const std::function<void(const char*, std::size_t)>& received);

// From now on SIGTERM, SIGINT and SIGHUP sent to this process are sent on to
// `child` instead of ending this process; TerminationRequested then tells.
// Windows has no signals, and the supervisor there has no window for a
// close request: a console's control event (Ctrl+C, Ctrl+Break, its close,
// when this process has a console) ends `child` in the same way, and while
// the session ends TerminationRequested is true (nothing is started again).
void PassOnTerminationRequests(ProcessId child);
bool TerminationRequested();

#if !defined(_WIN32)
// Runs fn(context) in a process of its own (a copy of this one) and waits for
// it at most timeoutMs, killing it past that: an outside library that faults,
// hangs or takes the loader's lock there cannot harm this process. True when
// fn ran to its end and returned true. Call only while this process has one
// thread. Windows has no copy of a process: there only roles run isolated.
bool RunIsolated(bool (*fn)(void*), void* context, unsigned timeoutMs);
#endif

// A function that runs in a process of its own on every system. Its input
// is bytes, not a pointer: on Windows the process is this program started
// again in an internal role (ServeIsolatedRole), the input handed over a
// private pipe.
struct IsolatedRole {
    const char* name;
    bool (*run)(const std::string& input);
};
// role.run(input) in a process of its own, waited for at most timeoutMs and
// killed past that, as RunIsolated. True when it returned true.
bool RunIsolatedRole(const IsolatedRole& role, const std::string& input, unsigned timeoutMs);
// First thing in main on Windows: when this process was started by
// RunIsolatedRole for one of `roles`, runs it and ends the process here.
// Otherwise returns, and the start goes on as its command line says. The
// role's words on a command line alone never make a role start: the process
// must also hold the role's pipe from its parent, with the role's name in it.
void ServeIsolatedRole(int argc, char** argv, const IsolatedRole* roles, std::size_t count);

// How an end reads in a report: "exit status 1", "signal 6 (SIGABRT)",
// "exception 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)".
std::string ProcessEndText(const ProcessEnd& end);
// The status to end with in the child's place: what a shell shows for that
// end (128 + signal on Linux, the exit code itself on Windows).
int ProcessEndStatus(const ProcessEnd& end);

// A pipe, both ends closed in started programs. False when none can be made.
bool MakePipe(Handle& readEnd, Handle& writeEnd);
void ClosePipeEnd(Handle& handle);  // sets it to kNoHandle
bool WriteAll(Handle handle, const void* data, std::size_t size);
// What can be read without waiting, at most limit bytes.
std::string ReadAvailable(Handle handle, std::size_t limit);
// Everything up to the writer's close, at most limit bytes.
std::string ReadToEnd(Handle handle, std::size_t limit);

// The pipe end handed down in environment variable `name` by the process that
// started this one: kNoHandle unless the variable names an open pipe. The
// variable is removed and the handle is no longer inherited, so nothing this
// process starts (a component's helper) can see it.
Handle TakeInheritedPipe(const char* name);

// "SIGSEGV" and the like; "signal N" for others. Windows: the exception's
// name for an exception code ("EXCEPTION_ACCESS_VIOLATION").
std::string SignalName(int signal);

// The user's state directory for our files: $XDG_STATE_HOME/nimla, else
// ~/.local/state/nimla (GBK, as the platform hands back every path); made
// (private) when missing; "" when it cannot be.
std::string StateDirectory();

// The local time as "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText();

// True when a graphical display is there to show a message box on.
bool DisplayAvailable();

// Ends the process at once with `status`: no exit handlers, no static
// destructors (they would run into a state a fault left half-way).
[[noreturn]] void EndProcessNow(int status);

}  // namespace nimla::platform
