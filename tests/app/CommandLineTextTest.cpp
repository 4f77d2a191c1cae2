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

TEST(CommandLineText, CodeSetDecidesTheEncoding)
{
    for (const char* utf8 : {"UTF-8", "utf8", "UTF8", "utf-8"})
        EXPECT_EQ(ArgumentEncodingOf(utf8), ArgumentEncoding::Utf8) << utf8;
    for (const char* bytes : {"GB18030", "GBK", "GB2312", "ANSI_X3.4-1968", "", "UTF-16"})
        EXPECT_EQ(ArgumentEncodingOf(bytes), ArgumentEncoding::Bytes) << bytes;
}

// GBK bytes that happen to be valid UTF-8 (谢 D0 BB, 谭 CC B7) are read as
// what the locale says they are; GBK that is not UTF-8 (张 D5 C5) is refused
// in a UTF-8 locale and passed on in any other.
TEST(CommandLineText, ArgumentsAsTheLocaleSays)
{
    struct Case {
        const char* name;
        ArgumentEncoding encoding;
        const char* arg;
        bool accepted;
        const char* gbk;
    } cases[] = {
        {"Utf8Chinese", ArgumentEncoding::Utf8, "\xE6\x93\x8D\xE4\xBD\x9C\xE5\x91\x98", true, "\xB2\xD9\xD7\xF7\xD4\xB1"},
        {"Utf8CyrillicFromXie", ArgumentEncoding::Utf8, "\xD0\xBB", true, "\xA7\xDD"},
        // No UTF-8 byte reaches the window: the converter marks each one.
        {"Utf8LackedByGbk", ArgumentEncoding::Utf8, "\xF0\x9F\x98\x80", true, "????"},
        {"Utf8RefusesGbkZhang", ArgumentEncoding::Utf8, "\xD5\xC5", false, ""},
        {"Utf8RefusesCutCharacter", ArgumentEncoding::Utf8, "ab\xE6\x93", false, ""},
        {"BytesKeepXie", ArgumentEncoding::Bytes, "\xD0\xBB", true, "\xD0\xBB"},
        {"BytesKeepTan", ArgumentEncoding::Bytes, "\xCC\xB7", true, "\xCC\xB7"},
        {"BytesKeepZhang", ArgumentEncoding::Bytes, "\xD5\xC5", true, "\xD5\xC5"},
        {"BytesKeepUtf8Unchanged", ArgumentEncoding::Bytes, "\xE6\x93\x8D", true, "\xE6\x93\x8D"},
    };
    for (const Case& c : cases) {
        const char* argv[] = {"/opt/line/NimlaCalibManager", "-1", c.arg, ""};
        std::vector<std::string> out{"stale"};
        int bad = -1;
        EXPECT_EQ(GbkArguments(4, argv, c.encoding, out, &bad), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(bad, 2) << c.name;
            EXPECT_TRUE(out.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(out.size(), 4u) << c.name;
        EXPECT_EQ(out[0], "/opt/line/NimlaCalibManager");
        EXPECT_EQ(out[1], "-1");
        EXPECT_EQ(out[2], std::string(c.gbk)) << c.name;
        EXPECT_EQ(out[3], "");
    }
    std::vector<std::string> none{"stale"};
    EXPECT_TRUE(GbkArguments(3, nullptr, ArgumentEncoding::Utf8, none));
    EXPECT_TRUE(none.empty());
    // The program's own path is no text of the contract: never a refusal.
    const char* oddProgram[] = {"/opt/\xD5\xC5/NimlaCalibManager", "x"};
    EXPECT_TRUE(GbkArguments(2, oddProgram, ArgumentEncoding::Utf8, none));
}

}  // namespace
}  // namespace nimla
