#pragma once
// The few things tests need from the operating system beyond the platform
// layer: a scratch directory, the environment, a child process to watch or
// kill. One header, one implementation per OS, so the tests themselves stay
// the same on both.

#include <cstdint>
#include <string>
#include <vector>

namespace nimla::testing_support {

// A fresh, empty directory under the system's temporary directory, named
// prefix plus a unique suffix; "" when none could be made.
std::string MakeTempDirectory(const std::string& prefix);

// Removes a directory and everything in it (read-only entries included).
void RemoveTree(const std::string& path);

// Sets (or, for UnsetEnv, removes) a variable for this process and its
// children, where both the C runtime and the platform layer see it.
void SetEnv(const char* name, const char* value);
void UnsetEnv(const char* name);

// A started child process.
struct Child {
    std::intptr_t id = -1;      // process id (Linux) or process handle (Windows)
    bool valid() const { return id != -1; }
};

// stderrFile: when not empty, the child's standard error goes to that file
// (created or truncated).
Child Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::string& stderrFile = std::string());

// How a child ended: normally with the low byte of its exit code (what a
// Linux wait status keeps: exit(-1) gives 255 on both systems), or not.
struct ExitStatus {
    bool exited = false;
    int code = -1;
};
ExitStatus WaitExit(Child child);

// Waits for the child; its exit code, or -1 when it did not exit normally
// (killed by a signal on Linux).
int WaitExitCode(Child child);

// Kills the child at once (SIGKILL / TerminateProcess) and reaps it; true when
// it had not already ended by itself.
bool KillAndReap(Child child);

// Makes a file read-only or writable again (write bits / the read-only
// attribute).
bool SetReadOnly(const std::string& path, bool readOnly);

// Files under GBK names, made the way the station's tools make them: through
// the A functions on Windows, under the UTF-8 name on Linux. False on failure.
bool MakeDirectoryGbk(const std::string& gbkPath);
bool CopyFileToGbk(const std::string& nativeSource, const std::string& gbkTarget);
bool WriteFileGbk(const std::string& gbkPath, const std::string& bytes);
bool FileExistsGbk(const std::string& gbkPath);
bool ChangeDirectoryGbk(const std::string& gbkPath);

}  // namespace nimla::testing_support
