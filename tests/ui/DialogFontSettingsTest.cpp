/*
 * Checks how the dialog font's face and point size are read from the [DLGFONT] section of
 * loginset.ini, how they are set directly, and how text becomes a number. In the file-based tests
 * the scratch directory and its file come first and DialogFontSettings is created after them,
 * because its values are compared straight after construction.
 */
#include "ui/DialogFontSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/ui/QtTestEnvironment.h"

namespace nimla::ui {
namespace {

TEST(DialogFontSettings, ReadsLoginsetIniFromTheWorkingDirectory)
{
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    // Fifteen double-byte characters: the 29-byte cut halves the last one.
    const std::string chinese = "微软雅黑微软雅黑微软雅黑微软雅";
    // Holds only when the compiler stores each of these characters in two bytes; as UTF-8 the
    // string would have 45 bytes and the 28-byte expectation below would not fall between two
    // characters.
    ASSERT_EQ(chinese.size(), 30u);
    struct Case {
        const char* label;
        std::string file;  // empty: no file at all
        std::int32_t size;
        std::string face;
    };
    // A missing key leaves the default, 120 or 幼圆, while a FONTSIZE that is present but not
    // numeric gives 0 instead of the default.
    const Case cases[] = {
        {"no file", "", 120, "幼圆"},
        {"other section", "[LOGIN]\r\nFONTSIZE=90\r\n", 120, "幼圆"},
        {"size 90", "[DLGFONT]\r\nFONTSIZE=90\r\n", 90, "幼圆"},
        {"size not a number", "[dlgfont]\r\nfontsize=abc\r\n", 0, "幼圆"},
        {"size with tail", "[DLGFONT]\nFONTSIZE= 140pt\n", 140, "幼圆"},
        {"face", "[DLGFONT]\nFONTFOCENAME=宋体\n", 120, "宋体"},
        {"40-byte face", "[DLGFONT]\nFONTFOCENAME=" + forty + "\n", 120, forty.substr(0, 29)},
        // 29 bytes would end inside the fifteenth character: it goes whole.
        {"cut before a character", "[DLGFONT]\nFONTFOCENAME=" + chinese + "\n", 120, chinese.substr(0, 28)},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a file written for one case is not found by the next.
        test::ScopedWorkingDirectory cwd;
        if (!c.file.empty())
            cwd.WriteFile("loginset.ini", c.file);
        const DialogFontSettings settings;
        EXPECT_EQ(settings.PointSize(), c.size) << c.label;
        EXPECT_EQ(std::string(settings.FaceName()), c.face) << c.label;
    }
}

TEST(DialogFontSettings, FileBesideAnotherDirectoryIsNotRead)
{
    test::ScopedWorkingDirectory elsewhere;
    elsewhere.WriteFile("loginset.ini", "[DLGFONT]\nFONTSIZE=90\n");
    // The later scope is the current directory while the earlier one still exists, so the 90 is on
    // disk but must not be picked up.
    test::ScopedWorkingDirectory cwd;
    const DialogFontSettings settings;
    EXPECT_EQ(settings.PointSize(), 120);
}

TEST(DialogFontSettings, SetFaceAndSizeNeverWritesPastTheField)
{
    DialogFontSettings settings;
    const std::string longFace(200, 'x');
    settings.SetFaceAndSize(longFace.c_str(), 77);
    EXPECT_EQ(std::strlen(settings.FaceName()), 29u);
    EXPECT_EQ(settings.PointSize(), 77);
    // A null face empties the name; it does not keep the previous one.
    settings.SetFaceAndSize(nullptr, 5);
    EXPECT_STREQ(settings.FaceName(), "");
}

TEST(TextToInteger, LeadingDigitsRule)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Parsing skips leading blanks, takes one sign and stops at the first non-digit, so "1 2"
    // gives 1. Values out of range stop at the 32-bit limits instead of wrapping.
    const Case cases[] = {
        {"120", 120},        {"  90", 90},   {"-7x", -7},          {"+15", 15}, {"abc", 0},
        {"", 0},             {"1 2", 1},     {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInteger(c.text), c.value) << c.text;
    EXPECT_EQ(TextToInteger(nullptr), 0);
}

}  // namespace
}  // namespace nimla::ui
