/*
 * Table-driven checks of the text that a --post-message command line is made of. They cover the
 * single numbers, the whole argument list that becomes a StationMessage, and the test that decides
 * whether a start is a sender at all.
 */
#include "app/PostMessageArguments.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace nimla {
namespace {

TEST(PostMessageArguments, Numbers)
{
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    // Decimal text has to fit a signed 64-bit value, while hexadecimal gives the 64 bits as they
    // stand: 0xFFFFFFFFFFFFFFFF is -1 and 0x8000000000000000 is kMin. A sign goes only with
    // decimal, and blanks or trailing letters refuse the whole text.
    const Case cases[] = {
        {"0", true, 0},
        {"1134", true, 1134},
        {"+7", true, 7},
        {"-1", true, -1},
        {"0x46E", true, 0x46E},
        {"0X46e", true, 0x46E},
        {"0xFFFFFFFFFFFFFFFF", true, -1},
        {"0x8000000000000000", true, kMin},
        {"9223372036854775807", true, kMax},
        {"-9223372036854775808", true, kMin},
        {"007", true, 7},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"0x10000000000000000", false, 0},  // 17 digits
        {"0x", false, 0},
        {"0xG", false, 0},
        {"-0x1", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        // 424242 marks the output as untouched: a refused text must leave the caller's value
        // alone, which the second expectation checks.
        std::int64_t v = 424242;
        EXPECT_EQ(c.ok, ParseStationNumber(c.text, &v)) << '"' << c.text << '"';
        EXPECT_EQ(c.ok ? c.value : 424242, v) << '"' << c.text << '"';
    }
    std::int64_t v = 0;
    EXPECT_FALSE(ParseStationNumber(nullptr, &v));
}

TEST(PostMessageArguments, CommandLines)
{
    struct Case {
        std::vector<const char*> argv;
        bool ok;
        std::uint32_t message;
        std::int64_t w;
        std::int64_t l;
    };
    // The message number must fit 32 unsigned bits, so 4294967295 passes while 4294967296 and -1
    // are refused; the other two numbers may be negative. The option must be the first argument,
    // in exact case, with exactly three numbers after it.
    const Case cases[] = {
        {{"prog", "--post-message", "0x46E", "2", "5"}, true, 0x46E, 2, 5},
        {{"prog", "--post-message", "4294967295", "-1", "0x10"}, true, 0xFFFFFFFFu, -1, 16},
        {{"prog", "--post-message", "4294967296", "0", "0"}, false, 0, 0, 0},
        {{"prog", "--post-message", "-1", "0", "0"}, false, 0, 0, 0},
        {{"prog", "--post-message", "0x46E", "2"}, false, 0, 0, 0},
        {{"prog", "--post-message", "0x46E", "2", "5", "6"}, false, 0, 0, 0},
        {{"prog", "--post-message", "0x46E", "two", "5"}, false, 0, 0, 0},
        {{"prog", "--post-message"}, false, 0, 0, 0},
        {{"prog", "--Post-Message", "1", "2", "3"}, false, 0, 0, 0},
        {{"prog", "x", "--post-message", "1", "2"}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        StationMessage out;
        const bool ok = ParsePostMessageArguments(static_cast<int>(c.argv.size()), c.argv.data(), &out);
        EXPECT_EQ(c.ok, ok) << c.argv.size() << " arguments, " << c.argv.back();
        // Refused rows carry filler values, so the fields are compared only when a message was
        // expected and parsed.
        if (ok && c.ok) {
            EXPECT_EQ(StationMessageKind::WindowMessage, out.kind);
            EXPECT_EQ(c.message, out.message);
            EXPECT_EQ(c.w, out.wParam);
            EXPECT_EQ(c.l, out.lParam);
        }
    }
}

TEST(PostMessageArguments, OnlyTheFirstArgumentSwitchesToTheSender)
{
    const char* sender[] = {"prog", "--post-message"};
    const char* placed[] = {"prog", "-1", "--post-message"};
    EXPECT_TRUE(IsPostMessageCommand(2, sender));
    EXPECT_FALSE(IsPostMessageCommand(3, placed));
    // The count limits what is looked at: with 1, the option in sender[1] must not be seen
    // although the array holds it.
    EXPECT_FALSE(IsPostMessageCommand(1, sender));
    EXPECT_FALSE(IsPostMessageCommand(2, nullptr));
}

}  // namespace
}  // namespace nimla
