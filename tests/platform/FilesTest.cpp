#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Files.h"

namespace nimla::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nimla-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
    fs::path dir_;
};

TEST_F(FilesTest, JoinPathRefusesWhatDoesNotFit)
{
    struct Case {
        const char* dir;
        const char* name;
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
        std::memset(out, 0x5A, sizeof out);
        EXPECT_EQ(JoinPath(out, c.size, c.dir, c.name), c.fits) << c.dir << " " << c.name;
        EXPECT_STREQ(out, c.expected);
        for (std::size_t i = c.size; i < sizeof out; ++i)
            ASSERT_EQ(out[i], 0x5A) << "write past the buffer at " << i;
    }
    EXPECT_EQ(JoinPath(std::string("x"), std::string("y")), "x/y");
}

TEST_F(FilesTest, WildcardSearch)
{
    Touch("Brannoc.cal");
    Touch("flag_dyno.mrk");
    fs::create_directory(dir_ / "sub");
    struct Case {
        std::string pattern;
        bool any;
    } cases[] = {
        {"Brannoc.cal", true},
        {"brannoc.cal", false},  // the Linux file system is case-sensitive
        {"*.cal", true},
        {"Brann?c.cal", true},
        {"flag_*", true},
        {"*.none", false},
        {"missing.cal", false},
        {"sub", true},  // directories count
        {"s?b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnyFileMatches((dir_ / c.pattern).c_str()), c.any) << c.pattern;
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
    EXPECT_FALSE(RemoveFile(path.c_str()));
    EXPECT_FALSE(RemoveFile(""));
    EXPECT_FALSE(RemoveFile(nullptr));
}

TEST_F(FilesTest, SystemDirectoryFollowsTheSetting)
{
    const char* old = std::getenv("NIMLA_SYSTEM_DIR");
    const std::string saved = old ? old : "";
    setenv("NIMLA_SYSTEM_DIR", dir_.c_str(), 1);
    EXPECT_EQ(SystemDirectory(), dir_.string());
    setenv("NIMLA_SYSTEM_DIR", "", 1);
    EXPECT_FALSE(SystemDirectory().empty());  // empty setting: the built-in place
    EXPECT_NE(SystemDirectory(), "");
    if (old)
        setenv("NIMLA_SYSTEM_DIR", saved.c_str(), 1);
    else
        unsetenv("NIMLA_SYSTEM_DIR");
}

TEST_F(FilesTest, CurrentDirectory)
{
    EXPECT_EQ(fs::path(CurrentDirectory()), fs::current_path());
}

}  // namespace
}  // namespace nimla::platform
