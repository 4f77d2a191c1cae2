// Stations name their directories in Chinese. Every file operation of the
// platform layer takes the GBK path the records hold and reaches the file the
// station's tools made under that name; names the system reads back (the
// working directory, the system directory) come back as GBK. On Windows the
// A functions are the reference; on Linux the names on disk are UTF-8.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Profile.h"
#include "tests/support/TestSupport.h"

namespace nimla::platform {
namespace {

namespace ts = nimla::testing_support;

class GbkPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_ = ts::MakeTempDirectory("nimla-gbk-");
        ASSERT_FALSE(temp_.empty());
        station_ = JoinPath(temp_, "标定组件");
        ASSERT_TRUE(ts::MakeDirectoryGbk(station_));
    }
    void TearDown() override { ts::RemoveTree(temp_); }

    std::string temp_;     // native
    std::string station_;  // GBK
};

TEST_F(GbkPathTest, LibraryAndWildcardSearchReachTheChineseName)
{
    const std::string library = JoinPath(station_, "力矩校准.cal");
    ASSERT_TRUE(ts::CopyFileToGbk(std::string(NIMLA_FIXTURE_DIR) + PathSeparator() + "fixture.cal", library));
    EXPECT_TRUE(AnyFileMatches(library.c_str()));
    EXPECT_TRUE(AnyFileMatches(JoinPath(station_, "力矩*.cal").c_str()));
    EXPECT_TRUE(AnyFileMatches(JoinPath(station_, "力矩校?.cal").c_str()));
    EXPECT_FALSE(AnyFileMatches(JoinPath(station_, "烟度*.cal").c_str()));

    LibraryHandle handle = OpenLibrary(library.c_str());
    ASSERT_NE(handle, nullptr) << LastLibraryError();
    auto answer = reinterpret_cast<int (*)()>(FindSymbol(handle, "FixtureAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    CloseLibrary(handle);
}

TEST_F(GbkPathTest, ProfileWritesReadsAndRemovesUnderTheChineseName)
{
    const std::string file = JoinPath(station_, "标定数据.ini");
    ASSERT_TRUE(StoreProfileString("损耗", "操作员", "张伟", file.c_str()));
    EXPECT_TRUE(ts::FileExistsGbk(file));
    char out[32] = {};
    EXPECT_EQ(ReadProfileString("损耗", "操作员", "", out, sizeof out, file.c_str()), 4u);
    EXPECT_EQ(std::string(out), "张伟");
    EXPECT_EQ(ReadProfileInt("损耗", "none", 7, file.c_str()), 7u);
    EXPECT_TRUE(RemoveFile(file.c_str()));
    EXPECT_FALSE(ts::FileExistsGbk(file));
    EXPECT_FALSE(AnyFileMatches(file.c_str()));
}

TEST_F(GbkPathTest, WorkingAndSystemDirectoriesComeBackAsGbk)
{
    const std::string before = CurrentDirectory();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(ts::ChangeDirectoryGbk(station_));
    const std::string inside = CurrentDirectory();
    ASSERT_TRUE(ts::ChangeDirectoryGbk(before));
    // The temporary directory's own spelling may differ (a short name, a
    // link); the Chinese last component must come back as it went in.
    const std::string tail = std::string(1, PathSeparator()) + "标定组件";
    ASSERT_GE(inside.size(), tail.size());
    EXPECT_EQ(inside.substr(inside.size() - tail.size()), tail);
}

#if !defined(_WIN32)
// What has no form on the other side is absent: never the file a lossy
// conversion would happen to name.
TEST_F(GbkPathTest, UnconvertibleNamesAreAbsent)
{
    // "\x81" alone is no GBK character; a lossy conversion would make it
    // U+FFFD, so a file of that name is there to be found by mistake.
    const std::string replaced = temp_ + "/\xEF\xBF\xBD.ini";
    ASSERT_TRUE(ts::WriteFileGbk(JoinPath(station_, "x"), "x"));
    {
        std::FILE* f = std::fopen(replaced.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[s]\nk=found\n", f);
        std::fclose(f);
    }
    const std::string broken = temp_ + "/\x81.ini";
    EXPECT_FALSE(AnyFileMatches(broken.c_str()));
    EXPECT_FALSE(RemoveFile(broken.c_str()));
    char out[16] = {};
    ReadProfileString("s", "k", "absent", out, sizeof out, broken.c_str());
    EXPECT_EQ(std::string(out), "absent");
    EXPECT_FALSE(StoreProfileString("s", "k", "v", broken.c_str()));
    EXPECT_EQ(OpenLibrary(broken.c_str()), nullptr);

    // A directory whose UTF-8 name holds a character GBK lacks (U+1F600).
    const std::string emoji = temp_ + "/\xF0\x9F\x98\x80";
    ASSERT_EQ(::mkdir(emoji.c_str(), 0755), 0);
    const std::string before = CurrentDirectory();
    ASSERT_EQ(::chdir(emoji.c_str()), 0);
    EXPECT_EQ(CurrentDirectory(), "");
    ASSERT_TRUE(ts::ChangeDirectoryGbk(before));
}

TEST_F(GbkPathTest, SystemDirectorySettingIsHandedOnAsGbk)
{
    const std::string gbk = JoinPath(station_, "系统");
    ts::SetEnv("NIMLA_SYSTEM_DIR", GbkToUtf8(gbk).c_str());
    EXPECT_EQ(SystemDirectory(), gbk);
    ts::SetEnv("NIMLA_SYSTEM_DIR", (temp_ + "/\xF0\x9F\x98\x80").c_str());
    EXPECT_EQ(SystemDirectory(), "");
    ts::UnsetEnv("NIMLA_SYSTEM_DIR");
}
#endif

}  // namespace
}  // namespace nimla::platform
