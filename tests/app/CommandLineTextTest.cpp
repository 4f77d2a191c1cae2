#include "app/CommandLineText.h"

#include <gtest/gtest.h>

namespace nimla {
namespace {

TEST(CommandLineText, ExecutableBaseName)
{
    struct Case {
        const char* argv0;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/line/NimlaCalibManager", "NimlaCalibManager"},
        {"NimlaCalibManager.exe", "NimlaCalibManager"},
        {"C:\\Line\\NimlaCalibManager.exe", "NimlaCalibManager"},
        {"./calib.v2.exe", "calib.v2"},
        {"/opt/line.d/manager", "manager"},  // a dot in a directory is no extension
        {".hidden", ".hidden"},
        {"", "NimlaCalibManager"},
        {"/opt/line/", "NimlaCalibManager"},
        {nullptr, "NimlaCalibManager"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ExecutableBaseName(c.argv0)) << (c.argv0 ? c.argv0 : "(null)");
}

TEST(CommandLineText, StrictUtf8)
{
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"op01", true},
        {"\xE6\x93\x8D\xE4\xBD\x9C\xE5\x91\x98", true},  // three CJK characters
        {"\xF0\x9F\x98\x80", true},                      // outside the basic plane
        {"\xF4\x8F\xBF\xBF", true},                      // U+10FFFF
        {"\xD6\xD0\xCE\xC4", false},                     // GBK bytes
        {"\xC0\xAF", false},                             // overlong '/'
        {"\xE0\x80\xAF", false},                         // overlong, three bytes
        {"\xF0\x80\x80\xAF", false},                     // overlong, four bytes
        {"\xED\xA0\x80", false},                         // a surrogate
        {"\xF4\x90\x80\x80", false},                     // above U+10FFFF
        {"\xE6\x93", false},                             // cut short
        {"\x80", false},                                 // a lone continuation byte
        {"\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, IsValidUtf8(c.bytes)) << testing::PrintToString(std::string(c.bytes));
}

// The main window reads GBK: UTF-8 from the locale is converted, GBK passed on.
TEST(CommandLineText, ArgumentsBecomeGbk)
{
    const char* argv[] = {
        "/opt/line/NimlaCalibManager",
        "-1",
        "\xE6\x93\x8D\xE4\xBD\x9C\xE5\x91\x98",  // UTF-8 from the locale
        "\xD6\xD0\xCE\xC4",                      // already GBK
        "\xF0\x9F\x98\x80",                      // valid UTF-8 that GBK lacks
        "",
    };
    const std::vector<std::string> out = GbkArguments(6, argv);
    ASSERT_EQ(6u, out.size());
    EXPECT_EQ("/opt/line/NimlaCalibManager", out[0]);
    EXPECT_EQ("-1", out[1]);
    EXPECT_EQ("\xB2\xD9\xD7\xF7\xD4\xB1", out[2]);
    EXPECT_EQ("\xD6\xD0\xCE\xC4", out[3]);
    EXPECT_EQ(std::string::npos, out[4].find('\xF0')) << "UTF-8 bytes reached the window";
    EXPECT_FALSE(out[4].empty());
    EXPECT_EQ("", out[5]);
    EXPECT_TRUE(GbkArguments(3, nullptr).empty());
}

}  // namespace
}  // namespace nimla
