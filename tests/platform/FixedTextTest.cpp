#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/FixedText.h"

using nimla::platform::CopyFixedText;
using nimla::platform::GbkCutLength;

namespace {

struct Guarded {
    char before[8];
    char field[10];
    char after[8];
};

TEST(FixedText, CutsAtWidthAndNeverTouchesNeighbours)
{
    struct Case {
        const char* src;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"COM6", "COM6"},
        {"123456789", "123456789"},
        {"1234567890", "123456789"},
        {"a much longer text than the field", "a much lo"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        Guarded g;
        std::memset(&g, 0x5A, sizeof g);
        CopyFixedText(g.field, c.src);
        EXPECT_STREQ(g.field, c.expected) << (c.src ? c.src : "(null)");
        for (char b : g.before)
            EXPECT_EQ(b, 0x5A);
        for (char b : g.after)
            EXPECT_EQ(b, 0x5A);
    }
}

TEST(FixedText, ZeroWidthWritesNothing)
{
    char sentinel = 0x5A;
    CopyFixedText(&sentinel, 0, "x");
    EXPECT_EQ(sentinel, 0x5A);
}

// The widths the system cuts GBK text to: the operator name and tag fields
// (50), a number on the command line (12), the border switch (100), the
// dialog font's face (30), a record field of the station record (616).
class CutAtEachWidth : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CutAtEachWidth, KeepsDoubleByteCharactersWhole)
{
    const std::size_t width = GetParam();
    const std::size_t limit = width - 1;
    const std::string zhang = "\xD5\xC5";  // 张
    const std::string a(limit, 'a');
    struct Case {
        const char* name;
        std::string src;
        std::string expected;
    } cases[] = {
        {"AsciiExactlyFits", a, a},
        {"AsciiOneOver", a + "b", a},
        {"CharacterEndsAtTheLimit", std::string(limit - 2, 'a') + zhang + "T", std::string(limit - 2, 'a') + zhang},
        {"CharacterAcrossTheLimit", std::string(limit - 1, 'a') + zhang, std::string(limit - 1, 'a')},
        {"CharactersOnly", [&] { std::string t; while (t.size() < limit + 2) t += zhang; return t; }(),
         [&] { std::string t; while (t.size() + 2 <= limit) t += zhang; return t; }()},
        // A trail byte that is ASCII (']' is one) still belongs to its lead.
        {"AsciiTrailAcrossTheLimit", std::string(limit - 1, 'a') + "\x81]", std::string(limit - 1, 'a')},
        // Lead byte before a byte that is no trail: a byte of its own, but the
        // cut does not end on it.
        {"InvalidTrailAtTheLimit", std::string(limit - 1, 'a') + "\xD5" "0", std::string(limit - 1, 'a')},
        {"InvalidTrailBeforeTheLimit", std::string(limit - 2, 'a') + "\xD5" "0z", std::string(limit - 2, 'a') + "\xD5" "0"},
        // A text that fits is never changed, lone lead byte and all.
        {"ShortTextWithLoneLead", "ab\xD5", "ab\xD5"},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(width + 16, '\x5A');
        CopyFixedText(buffer.data() + 8, width, c.src.c_str());
        EXPECT_EQ(std::string(buffer.data() + 8), c.expected) << c.name << " width " << width;
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(buffer[i], '\x5A') << c.name;
        for (std::size_t i = 8 + width; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '\x5A') << c.name;
        EXPECT_EQ(GbkCutLength(c.src.data(), c.src.size(), limit), c.expected.size()) << c.name;
    }
}

// A field an outside library filled to its last byte, with no terminator.
TEST(FixedText, TerminatingAFullFieldKeepsCharactersWhole)
{
    struct Case {
        std::string field;  // exactly 6 bytes, or shorter with its terminator
        std::string expected;
    } cases[] = {
        {"abcdef", "abcde"},
        {"abc\xD5\xC5" "f", "abc\xD5\xC5"},
        {"abcd\xD5\xC5", "abcd"},
        {std::string("ab\0def", 6), "ab"},
    };
    for (const Case& c : cases) {
        char block[8];
        std::memset(block, 0x5A, sizeof block);
        std::memcpy(block + 1, c.field.data(), c.field.size());
        nimla::platform::TerminateFixedText(block + 1, 6);
        EXPECT_EQ(std::string(block + 1), c.expected);
        EXPECT_EQ(block[0], '\x5A');
        EXPECT_EQ(block[7], '\x5A');
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, CutAtEachWidth, ::testing::Values(50, 12, 100, 30, 616));

}  // namespace
