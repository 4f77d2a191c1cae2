#include <gtest/gtest.h>

#include <cstring>

#include "platform/FixedText.h"

using nimla::platform::CopyFixedText;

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

TEST(FixedText, CutIsByBytesInsideDoubleByteCharacter)
{
    // Two GBK characters (4 bytes) into a field of 4: three bytes survive.
    char field[4];
    CopyFixedText(field, "\xD3\xD7\xD4\xB2");
    EXPECT_EQ(std::strlen(field), 3u);
    EXPECT_EQ(static_cast<unsigned char>(field[2]), 0xD4);
}

}  // namespace
