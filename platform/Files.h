#pragma once
#include <cstddef>
#include <string>

// Files and directories, as the manager needs them. Paths are GBK texts, as
// the station's records hold them; names handed back are GBK too. A path
// with no form on the file system (see platform/OsPath_posix.h) is absent.

namespace nimla::platform {

// The native separator between a directory and a name ('\\' on Windows).
char PathSeparator();

// dir + separator + name into out (the system's "%s\\%s"). Returns false and
// leaves out empty when the whole path does not fit in outSize-1 bytes: a cut
// path would name another file.
bool JoinPath(char* out, std::size_t outSize, const char* dir, const char* name);
std::string JoinPath(const std::string& dir, const std::string& name);

// True when at least one file or directory matches pattern ('*' and '?' in the
// last component take effect).
bool AnyFileMatches(const char* pattern);

// Deletes a file; false when it was not there or could not be removed.
bool RemoveFile(const char* path);

// The directory the station installs its system libraries in (SysENV.dll):
// NIMLA_SYSTEM_DIR when set and not empty, else the directory fixed at build time.
std::string SystemDirectory();

// The process's current working directory ("" when it cannot be told).
std::string CurrentDirectory();

void SleepMilliseconds(unsigned milliseconds);

}  // namespace nimla::platform
