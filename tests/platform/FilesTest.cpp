/*
 * Checks path joining, wildcard search, deletion and the directory queries, with real files where
 * the call needs them. Each test gets a fresh temporary directory, removed afterwards, so files
 * made by one are not there for the next. The system directory test changes the process
 * environment and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace nimla::platform {
namespace {

namespace fs = std::filesystem;

// The expected paths are written with '/'; the join uses the native separator.
std::string Native(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = PathSeparator();
    return path;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string made = testing_support::MakeTempDirectory("nimla-files-");
        ASSERT_FALSE(made.empty());
        // Set only after the check: when SetUp fails fatally, googletest skips the test body but
        // still runs TearDown, which then passes an empty path to RemoveTree.
        dir_ = made;
    }
    void TearDown() override { testing_support::RemoveTree(dir_.string()); }
    void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
    fs::path dir_;
};

TEST_F(FilesTest, JoinPathRefusesWhatDoesNotFit)
{
    struct Case {
        const char* dir;
        const char* name;
        // The capacity told to JoinPath, not the real one; it must not exceed the 64 bytes of out.
        std::size_t size;
        bool fits;
        const char* expected;
    } cases[] = {
        {"/st/cal", "Brannoc.cal", 64, true, "/st/cal/Brannoc.cal"},
        {"/a", "b", 5, true, "/a/b"},   // exactly fits with its terminator
        {"/a", "b", 4, false, ""},      // one short: refused, not cut
        {"", "CalibEnd.flg", 64, true, "/CalibEnd.flg"},
        {"d", "", 8, true, "d/"},
    };
    for (const Case& c : cases) {
        char out[64];
        // The filler makes stray writes visible and leaves no terminator in the buffer. A refused
        // join must therefore write one itself to compare equal to the empty string: with size 4,
        // out[0] has to become zero while bytes 4 to 63 stay 0x5A.
        std::memset(out, 0x5A, sizeof out);
        EXPECT_EQ(JoinPath(out, c.size, Native(c.dir).c_str(), c.name), c.fits) << c.dir << " " << c.name;
        EXPECT_STREQ(out, Native(c.expected).c_str());
        for (std::size_t i = c.size; i < sizeof out; ++i)
            ASSERT_EQ(out[i], 0x5A) << "write past the buffer at " << i;
    }
    EXPECT_EQ(JoinPath(std::string("x"), std::string("y")), Native("x/y"));
}

TEST_F(FilesTest, WildcardSearch)
{
    Touch("Brannoc.cal");
    Touch("flag_dyno.mrk");
    fs::create_directory(dir_ / "sub");
    struct Case {
        // Relative to dir_; the loop joins the two, so a wildcard stands only in the last
        // component.
        std::string pattern;
        bool any;
    } cases[] = {
        {"Brannoc.cal", true},
#if defined(_WIN32)
        {"brannoc.cal", true},   // names on Windows match without regard to case
#else
        {"brannoc.cal", false},  // the Linux file system is case-sensitive
#endif
        {"*.cal", true},
        {"Brann?c.cal", true},
        {"flag_*", true},
        {"*.none", false},
        {"missing.cal", false},
        {"sub", true},  // directories count
        {"s?b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnyFileMatches((dir_ / c.pattern).string().c_str()), c.any) << c.pattern;
    EXPECT_FALSE(AnyFileMatches(""));
    EXPECT_FALSE(AnyFileMatches(nullptr));
    EXPECT_FALSE(AnyFileMatches("/no/such/dir/*"));
}

TEST_F(FilesTest, RemoveFile)
{
    Touch("CalibEnd.flg");
    const std::string path = (dir_ / "CalibEnd.flg").string();
    EXPECT_TRUE(RemoveFile(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    // The file is already gone, so a second removal reports failure rather than success.
    EXPECT_FALSE(RemoveFile(path.c_str()));
    EXPECT_FALSE(RemoveFile(""));
    EXPECT_FALSE(RemoveFile(nullptr));
}

TEST_F(FilesTest, SystemDirectoryFollowsTheSetting)
{
    const char* old = std::getenv("NIMLA_SYSTEM_DIR");
    // Copied because changing the environment may invalidate the pointer getenv returned.
    // Afterwards old serves only to tell a variable that was unset from one set to an empty text,
    // so that each is restored as it was.
    const std::string saved = old ? old : "";
    testing_support::SetEnv("NIMLA_SYSTEM_DIR", dir_.string().c_str());
    EXPECT_EQ(SystemDirectory(), dir_.string());
    testing_support::SetEnv("NIMLA_SYSTEM_DIR", "");
    EXPECT_FALSE(SystemDirectory().empty());  // empty setting: the built-in place
    EXPECT_NE(SystemDirectory(), "");
    if (old)
        testing_support::SetEnv("NIMLA_SYSTEM_DIR", saved.c_str());
    else
        testing_support::UnsetEnv("NIMLA_SYSTEM_DIR");
}

TEST_F(FilesTest, CurrentDirectory)
{
    // Compared as paths, element by element, so a doubled separator would not count as a
    // difference.
    EXPECT_EQ(fs::path(CurrentDirectory()), fs::current_path());
}

}  // namespace
}  // namespace nimla::platform
