#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/InstanceMark.h"

extern char** environ;

namespace nimla::platform {
namespace {

namespace fs = std::filesystem;

pid_t Spawn(std::initializer_list<std::string> args)
{
    std::vector<std::string> storage(args);
    std::vector<char*> argv;
    std::string prog = NIMLA_TEST_HELPER;
    argv.push_back(prog.data());
    for (std::string& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

int ExitCode(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstanceMarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nimla-mark-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        name_ = "NimlaMarkTest" + std::to_string(getpid());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string name_;
};

TEST_F(InstanceMarkTest, SecondHolderLearnsThatTheMarkExists)
{
    InstanceMark first;
    ASSERT_EQ(first.Acquire(name_), InstanceMark::State::Acquired);
    EXPECT_EQ(ExitCode(Spawn({"try-mark", name_})), 1);
    first.Release();
    EXPECT_EQ(ExitCode(Spawn({"try-mark", name_})), 0);
}

TEST_F(InstanceMarkTest, AKilledHolderLeavesNoMarkBehind)
{
    const std::string ready = (dir_ / "ready").string();
    const pid_t holder = Spawn({"hold-mark", name_, ready});
    ASSERT_GT(holder, 0);
    for (int i = 0; i < 500 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(ready));
    EXPECT_EQ(ExitCode(Spawn({"try-mark", name_})), 1);

    kill(holder, SIGKILL);
    int status = 0;
    waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ExitCode(Spawn({"try-mark", name_})), 0);
}

TEST_F(InstanceMarkTest, UnusableRuntimeDirectoryFallsBackOrReportsUnavailable)
{
    // A runtime directory that does not exist: a private fallback is used.
    setenv("XDG_RUNTIME_DIR", (dir_ / "missing").c_str(), 1);
    setenv("TMPDIR", dir_.c_str(), 1);
    InstanceMark mark;
    EXPECT_EQ(mark.Acquire(name_), InstanceMark::State::Acquired);
    const fs::path fallback = InstanceMark::RuntimeDirectory();
    EXPECT_EQ(fallback.parent_path(), dir_);
    struct stat st{};
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    mark.Release();

    // No place at all for the mark: start-up goes on without it.
    setenv("TMPDIR", (dir_ / "no" / "such").c_str(), 1);
    InstanceMark none;
    EXPECT_EQ(none.Acquire(name_), InstanceMark::State::Unavailable);
    unsetenv("TMPDIR");
}

TEST_F(InstanceMarkTest, NamesThatCouldEscapeTheDirectoryAreRefused)
{
    InstanceMark mark;
    EXPECT_EQ(mark.Acquire("../x"), InstanceMark::State::Unavailable);
    EXPECT_EQ(mark.Acquire(""), InstanceMark::State::Unavailable);
}

}  // namespace
}  // namespace nimla::platform
