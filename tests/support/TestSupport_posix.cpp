/*
 * Starts, waits for and kills child processes, and prepares files and directories for tests,
 * through POSIX calls. Spawn returns a process id, and a Child may go to only one of WaitExit,
 * WaitExitCode or KillAndReap: each of them reaps it with waitpid, after which the system may give
 * the id to another process. The GBK functions convert the name to UTF-8 first and then work like
 * their native counterparts.
 */
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Gbk.h"

extern char** environ;

namespace nimla::testing_support {

std::string MakeTempDirectory(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp. The six X must stay last, because
    // mkdtemp accepts no other ending.
    std::string tmpl = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the X in tmpl's own buffer without changing its length, so tmpl then
    // holds the real name.
    if (::mkdtemp(tmpl.data()) == nullptr)
        return std::string();
    return tmpl;
}

void RemoveTree(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    // Entries made read-only by a test must be removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec))
            ::chmod(it->path().c_str(), 0700);
    ::chmod(path.c_str(), 0700);
    std::filesystem::remove_all(path, ec);
}

void SetEnv(const char* name, const char* value)
{
    ::setenv(name, value, 1);
}

void UnsetEnv(const char* name)
{
    ::unsetenv(name);
}

Child Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& stderrFile)
{
    std::vector<std::string> storage;
    storage.push_back(program);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in storage, so they are taken only after the last
    // insertion: growing the vector would move the strings.
    for (std::string& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of -1, hence the test against 0; program is
    // taken as a path, without a PATH search.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return Child{};
    return Child{pid};
}

ExitStatus WaitExit(Child child)
{
    if (!child.valid())
        return {};
    int status = 0;
    if (::waitpid(static_cast<pid_t>(child.id), &status, 0) < 0)
        return {};
    if (!WIFEXITED(status))
        return {};
    return {true, WEXITSTATUS(status)};
}

int WaitExitCode(Child child)
{
    if (!child.valid())
        return -1;
    int status = 0;
    if (::waitpid(static_cast<pid_t>(child.id), &status, 0) < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool KillAndReap(Child child)
{
    if (!child.valid())
        return false;
    ::kill(static_cast<pid_t>(child.id), SIGKILL);
    int status = 0;
    if (::waitpid(static_cast<pid_t>(child.id), &status, 0) < 0)
        return false;
    // A child that has already ended stays a zombie until waitpid, and kill succeeds on it too.
    // Only the status tells whether SIGKILL or its own exit came first.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool SetReadOnly(const std::string& path, bool readOnly)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Read-only clears all three write bits, but writable sets just the owner's: 0664 becomes 0444
    // and then 0644.
    const mode_t mode = readOnly ? (st.st_mode & ~0222) : (st.st_mode | 0200);
    return ::chmod(path.c_str(), mode & 07777) == 0;
}

bool MakeDirectoryGbk(const std::string& gbkPath)
{
    return ::mkdir(platform::GbkToUtf8(gbkPath).c_str(), 0755) == 0;
}

bool CopyFileToGbk(const std::string& nativeSource, const std::string& gbkTarget)
{
    std::error_code ec;
    return std::filesystem::copy_file(nativeSource, platform::GbkToUtf8(gbkTarget),
                                      std::filesystem::copy_options::overwrite_existing, ec);
}

bool WriteFileGbk(const std::string& gbkPath, const std::string& bytes)
{
    std::ofstream f(platform::GbkToUtf8(gbkPath), std::ios::binary | std::ios::trunc);
    f << bytes;
    return static_cast<bool>(f);
}

bool FileExistsGbk(const std::string& gbkPath)
{
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(platform::GbkToUtf8(gbkPath).c_str(), &st) == 0;
}

bool ChangeDirectoryGbk(const std::string& gbkPath)
{
    return ::chdir(platform::GbkToUtf8(gbkPath).c_str()) == 0;
}

}  // namespace nimla::testing_support
