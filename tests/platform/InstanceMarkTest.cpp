#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/InstanceMark.h"
#include "tests/support/TestSupport.h"

namespace nimla::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::Child;

Child Spawn(std::initializer_list<std::string> args)
{
    return testing_support::Spawn(NIMLA_TEST_HELPER, args);
}

int ExitCode(Child child)
{
    return testing_support::WaitExitCode(child);
}

class InstanceMarkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string made = testing_support::MakeTempDirectory("nimla-mark-");
        ASSERT_FALSE(made.empty());
        dir_ = made;
        testing_support::SetEnv("XDG_RUNTIME_DIR", dir_.string().c_str());
        // The directory's unique name keeps runs side by side apart.
        name_ = "NimlaMarkTest" + dir_.filename().string();
    }
    void TearDown() override { testing_support::RemoveTree(dir_.string()); }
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
    const Child holder = Spawn({"hold-mark", name_, ready});
    ASSERT_TRUE(holder.valid());
    for (int i = 0; i < 500 && !fs::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(ready));
    EXPECT_EQ(ExitCode(Spawn({"try-mark", name_})), 1);

    ASSERT_TRUE(testing_support::KillAndReap(holder));
    EXPECT_EQ(ExitCode(Spawn({"try-mark", name_})), 0);
}

#if !defined(_WIN32)
// The mark is a file there only on Linux; on Windows it is a kernel object.
TEST_F(InstanceMarkTest, UnusableRuntimeDirectoryFallsBackOrReportsUnavailable)
{
    // A runtime directory that does not exist: a private fallback is used.
    testing_support::SetEnv("XDG_RUNTIME_DIR", (dir_ / "missing").c_str());
    testing_support::SetEnv("TMPDIR", dir_.c_str());
    InstanceMark mark;
    EXPECT_EQ(mark.Acquire(name_), InstanceMark::State::Acquired);
    const fs::path fallback = InstanceMark::RuntimeDirectory(name_);
    EXPECT_EQ(fallback.parent_path(), dir_);
    struct stat st{};
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    mark.Release();

    // No place at all for the mark: start-up goes on without it.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    testing_support::SetEnv("TMPDIR", (dir_ / "no" / "such").c_str());
    testing_support::SetEnv("HOME", (dir_ / "no" / "home").c_str());
    InstanceMark none;
    EXPECT_EQ(none.Acquire(name_), InstanceMark::State::Unavailable);
    testing_support::UnsetEnv("TMPDIR");
    testing_support::SetEnv("HOME", savedHome.c_str());
}
#endif

#if !defined(_WIN32)
// Something else at the mark's path (a FIFO here) is no mark of ours: the
// start goes on without one, at once.
TEST_F(InstanceMarkTest, AFifoAtTheMarkPathIsNoMark)
{
    const std::string fifo = (dir_ / (name_ + ".lock")).string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    InstanceMark mark;
    EXPECT_EQ(mark.Acquire(name_), InstanceMark::State::Unavailable);
    struct stat st{};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

TEST_F(InstanceMarkTest, NamesThatCouldEscapeTheDirectoryAreRefused)
{
    InstanceMark mark;
    EXPECT_EQ(mark.Acquire("../x"), InstanceMark::State::Unavailable);
    EXPECT_EQ(mark.Acquire(""), InstanceMark::State::Unavailable);
}

}  // namespace
}  // namespace nimla::platform
