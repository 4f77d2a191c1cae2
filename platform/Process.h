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
    int status = 0;
    int signal = 0;        // the signal that ended it when !exited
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
// given: it names the instance mark and the socket). -1 when it cannot.
ProcessId StartThisProgram(const std::vector<std::string>& arguments, const StartOptions& options);

// Waits for that child's end, handing what arrives on readEnd meanwhile (and
// what is left in it at the end) to `received` as it comes, so that a child
// writing more than a pipe holds is never held up. Termination requests
// arriving meanwhile are passed on (see PassOnTerminationRequests) and the
// wait goes on.
ProcessEnd WaitForProcess(ProcessId child, Handle readEnd,
                          const std::function<void(const char*, std::size_t)>& received);

// From now on SIGTERM, SIGINT and SIGHUP sent to this process are sent on to
// `child` instead of ending this process; TerminationRequested then tells.
void PassOnTerminationRequests(ProcessId child);
bool TerminationRequested();

// Runs fn(context) in a process of its own (a copy of this one) and waits for
// it at most timeoutMs, killing it past that: an outside library that faults,
// hangs or takes the loader's lock there cannot harm this process. True when
// fn ran to its end and returned true. Call only while this process has one
// thread.
bool RunIsolated(bool (*fn)(void*), void* context, unsigned timeoutMs);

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

// "SIGSEGV" and the like; "signal N" for others.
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
