// Where the marks and the socket may live, and what may be replaced at the
// socket's path. Run as the superuser here, so a foreign owner is made with
// chown; as another user that row is skipped.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>
#include <string>

#include "platform/RuntimeDirectory.h"
#include "tests/support/TestSupport.h"

namespace nimla::platform {
namespace {

namespace ts = nimla::testing_support;
using V = RuntimeDirectoryVerdict;

// sizeof counts the literal's closing zero, so 1 comes off: 22 characters, the part of the socket
// path that follows the directory and its slash.
constexpr std::size_t kName = sizeof("NimlaCalibManager.sock") - 1;
constexpr uid_t kOtherUser = 4242;

// Gives each test its own temporary directory and puts the three environment variables back
// afterwards, because ts::SetEnv changes them for the whole process and later tests would see it.
class RuntimeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_ = ts::MakeTempDirectory("nimla-run-");
        ASSERT_FALSE(temp_.empty());
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept apart from an empty one, so that TearDown can unset it
            // again. The value is copied because a later change to the environment may invalidate
            // getenv's pointer.
            saved_.push_back(v != nullptr ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override
    {
        // The order must match the list in SetUp, as saved_ is paired with the names by index
        // alone.
        const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "HOME"};
        for (std::size_t i = 0; i < 3; ++i)
            saved_[i] ? ts::SetEnv(names[i], saved_[i]->c_str()) : ts::UnsetEnv(names[i]);
        ts::RemoveTree(temp_);
    }
    // mkdir's mode is cut by the umask (0770 under 022 would give 0750), so chmod sets the exact
    // bits afterwards. The name may be nested if its parent already exists.
    std::string Dir(const std::string& name, mode_t mode)
    {
        const std::string dir = temp_ + "/" + name;
        EXPECT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
        EXPECT_EQ(::chmod(dir.c_str(), mode), 0);
        return dir;
    }
    std::string temp_;
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(RuntimeDirectoryTest, OnlyOurOwnPrivateDirectoryIsUsable)
{
    // Without the superuser the "foreign" directory stays ours, and its row then expects Usable.
    const bool root = ::geteuid() == 0;
    const std::string foreign = Dir("foreign", 0700);
    if (root) {
        ASSERT_EQ(::chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
    }
    const std::string link = temp_ + "/link";
    // The target is itself a private directory of ours, so the link alone can be the reason for
    // refusal.
    ASSERT_EQ(::symlink(Dir("target", 0700).c_str(), link.c_str()), 0);
    const std::string file = temp_ + "/file";
    std::ofstream(file) << "x";
    std::string deep = Dir("d", 0700);
    // Stops once directory, slash and name leave no room in sun_path for the closing zero. With a
    // sun_path of 108 bytes that is a directory of 85 characters or more. Every level is 0700, so
    // only the length is wrong.
    while (deep.size() + 1 + kName < sizeof(sockaddr_un{}.sun_path))
        deep = Dir(deep.substr(temp_.size() + 1) + "/dddddddddd", 0700);
    // The mode must be exactly 0700: 0500 is refused although it gives others nothing.
    struct Row {
        const char* name;
        std::string dir;
        V verdict;
    } rows[] = {
        {"Private", Dir("ok", 0700), V::Usable},
        {"WrongMode", Dir("shared", 0755), V::NotPrivate},
        {"GroupWritable", Dir("group", 0770), V::NotPrivate},
        {"ReadOnly", Dir("readonly", 0500), V::NotPrivate},
        {"StickyWorldWritable", Dir("sticky", 01777), V::NotPrivate},
        {"SymbolicLink", link, V::SymbolicLink},
        {"File", file, V::NotADirectory},
        {"Missing", temp_ + "/none", V::Missing},
        {"Relative", "relative", V::Missing},
        {"TooLong", deep, V::TooLong},
        {"ForeignOwner", foreign, root ? V::ForeignOwner : V::Usable},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckRuntimeDirectory(r.dir, kName), r.verdict) << r.name << ": " << r.dir;
}

// The squatted /tmp/nimla-<uid> of the report: someone else made it first.
TEST_F(RuntimeDirectoryTest, FallsBackPastWhatIsNotOursToTheHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a directory of another owner needs the superuser";
    const std::string tmp = Dir("tmp", 0777);
    const std::string home = Dir("home", 0755);
    const std::string squatted = tmp + "/nimla-" + std::to_string(::geteuid());
    ASSERT_EQ(::mkdir(squatted.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(squatted.c_str(), 0777), 0);
    ASSERT_EQ(::chown(squatted.c_str(), kOtherUser, kOtherUser), 0);
    // Ours, but 0755, so the first choice is refused for its mode.
    ts::SetEnv("XDG_RUNTIME_DIR", Dir("xdg", 0755).c_str());
    ts::SetEnv("TMPDIR", tmp.c_str());
    ts::SetEnv("HOME", home.c_str());

    // The home is 0755 and serves only as the parent. Nothing here makes .nimla-runtime
    // beforehand, so the call has to create it.
    EXPECT_EQ(ChooseRuntimeDirectory(kName), home + "/.nimla-runtime");
    struct stat st {};
    ASSERT_EQ(::lstat(squatted.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOtherUser) << "the squatted directory was taken over";
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0777u) << "the squatted directory was changed";

    // Nowhere private: nothing chosen, and each place says why.
    ASSERT_EQ(::rmdir((home + "/.nimla-runtime").c_str()), 0);
    ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
    // The superuser can write despite 0555, so a plain file takes the name and keeps the directory
    // from being made.
    std::ofstream(home + "/.nimla-runtime") << "x";
    std::string why;
    EXPECT_EQ(ChooseRuntimeDirectory(kName, &why), "");
    EXPECT_NE(why.find("not of mode 0700"), std::string::npos) << why;
    EXPECT_NE(why.find("owned by another user"), std::string::npos) << why;
}

TEST_F(RuntimeDirectoryTest, TheUsersOwnRuntimeDirectoryComesFirst)
{
    // Used as it is, with no subdirectory added.
    const std::string xdg = Dir("xdg", 0700);
    ts::SetEnv("XDG_RUNTIME_DIR", xdg.c_str());
    EXPECT_EQ(ChooseRuntimeDirectory(kName), xdg);
}

// A socket bound and left behind, as by a killed instance.
std::string StaleSocket(const std::string& path, bool keepListening, int* fdOut)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // fdOut is written only on this branch, so null will do otherwise. The caller must close the
    // descriptor.
    if (keepListening) {
        EXPECT_EQ(::listen(fd, 4), 0);
        *fdOut = fd;
    } else {
        ::close(fd);
    }
    return path;
}

TEST_F(RuntimeDirectoryTest, OnlyAStaleSocketIsReplaced)
{
    int live = -1;
    const std::string stale = StaleSocket(temp_ + "/stale.sock", false, nullptr);
    const std::string listening = StaleSocket(temp_ + "/live.sock", true, &live);
    const std::string file = temp_ + "/file.sock";
    std::ofstream(file) << "keep";
    const std::string dir = Dir("dir.sock", 0700);
    // Following the link would find a stale socket; the link itself must count, and stay.
    const std::string link = temp_ + "/link.sock";
    ASSERT_EQ(::symlink(StaleSocket(temp_ + "/other.sock", false, nullptr).c_str(), link.c_str()), 0);
    struct Row {
        const char* name;
        std::string path;
        SocketPlace place;
        bool remains;
    } rows[] = {
        {"Nothing", temp_ + "/none.sock", SocketPlace::Free, false},
        {"Stale", stale, SocketPlace::StaleSocket, false},
        {"Live", listening, SocketPlace::LiveSocket, true},
        {"RegularFile", file, SocketPlace::OtherFile, true},
        {"Directory", dir, SocketPlace::OtherFile, true},
        {"LinkToAStaleSocket", link, SocketPlace::OtherFile, true},
    };
    for (const Row& r : rows) {
        // The call both judges the path and clears it, so what remains is checked afterwards. The
        // live socket must stay open until the loop ends.
        EXPECT_EQ(ClearSocketPlace(r.path), r.place) << r.name;
        struct stat st {};
        // lstat sees the link itself, even if its target were gone.
        EXPECT_EQ(::lstat(r.path.c_str(), &st) == 0, r.remains) << r.name;
    }
    ::close(live);
    std::ifstream in(file);
    std::string kept;
    in >> kept;
    // Existence alone would not show that the file had been emptied or made anew.
    EXPECT_EQ(kept, "keep");
}

}  // namespace
}  // namespace nimla::platform
