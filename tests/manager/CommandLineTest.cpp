/*
 * Checks how ParseCommandLine turns arguments into fields by their position, and how
 * ClampPlacement holds a wanted window rectangle on a desktop. The table test covers which
 * positions count and how numbers are read; the limit tests cover where long texts are cut.
 * Position 0 is the program, 1 the border switch, 2 to 5 left, top, width and height, 6 the rights
 * level, 7 and 8 the operator's name and tag. The functions under test work on plain values, so
 * the tests need no window and run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/CommandLine.h"

namespace nimla {
namespace {

struct LineCase {
    const char* name;
    std::vector<std::string> args;  // without position 0
    bool placed;
    bool borderless;
    // Compared only when placed is true; in the plain rows these are fillers.
    int left, top, width, height;
    // -1 stands for a start without position 6. Text that is no number gives 0 instead, so "abc"
    // and a missing argument stay distinct.
    int rights;
    const char* operatorName;
    const char* operatorTag;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineCases, ReadsEveryPositionByItsRule)
{
    const LineCase& c = GetParam();
    // Puts position 0 back, so that args[0] of a row lands at position 1.
    std::vector<std::string> argv{"NimlaCalibManager"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandLine line = ParseCommandLine(argv);
    EXPECT_EQ(line.placed, c.placed);
    // Checked for plain starts too, because the switch is read whether or not a placement follows:
    // "-1", "100", "50" is not placed, yet suppresses the border.
    EXPECT_EQ(line.SuppressesBorder(), c.borderless);
    if (c.placed) {
        EXPECT_EQ(line.left, c.left);
        EXPECT_EQ(line.top, c.top);
        EXPECT_EQ(line.width, c.width);
        EXPECT_EQ(line.height, c.height);
    }
    EXPECT_EQ(line.rightsLevel, c.rights);
    EXPECT_EQ(line.operatorName, c.operatorName);
    EXPECT_EQ(line.operatorTag, c.operatorTag);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. Five arguments are the fewest that place the window. In the last row
// "123456789012" is cut to 12345678901, which is still above 2147483647 and is held there, while
// "-2147483648" has exactly 11 characters and passes whole.
INSTANTIATE_TEST_SUITE_P(
    Positions, CommandLineCases,
    ::testing::Values(
        LineCase{"NoArguments", {}, false, false, 0, 0, 0, 0, -1, "", ""},
        LineCase{"MaximisedBorderless", {"-1", "0", "0", "0", "0"}, true, true, 0, 0, 0, 0, -1, "", ""},
        LineCase{"FullPlacedStart", {"x", "100", "50", "1024", "700", "3", "op01", "T01"}, true, false, 100, 50, 1024, 700, 3, "op01", "T01"},
        LineCase{"ThreeArgumentsIsPlain", {"-1", "100", "50"}, false, true, 0, 0, 0, 0, -1, "", ""},
        LineCase{"FourArgumentsIsPlain", {"x", "1", "2", "3"}, false, false, 0, 0, 0, 0, -1, "", ""},
        LineCase{"LeadingZeroKeepsBorder", {"-01", "0", "0", "0", "0"}, true, false, 0, 0, 0, 0, -1, "", ""},
        LineCase{"OneKeepsBorder", {"1", "0", "0", "0", "0"}, true, false, 0, 0, 0, 0, -1, "", ""},
        LineCase{"LeadingBlankKeepsBorder", {" -1", "0", "0", "0", "0"}, true, false, 0, 0, 0, 0, -1, "", ""},
        LineCase{"RightsNotANumber", {"x", "0", "0", "0", "0", "abc"}, true, false, 0, 0, 0, 0, 0, "", ""},
        LineCase{"RightsWithTrailingText", {"x", "0", "0", "0", "0", "42A"}, true, false, 0, 0, 0, 0, 42, "", ""},
        LineCase{"AtoiRulesOnPlacement", {"x", "  -12", "+7", "3.9", "q"}, true, false, -12, 7, 3, 0, -1, "", ""},
        LineCase{"EndsAfterRights", {"x", "1", "2", "3", "4", "-3"}, true, false, 1, 2, 3, 4, -3, "", ""},
        LineCase{"EndsAfterName", {"x", "1", "2", "3", "4", "5", "name"}, true, false, 1, 2, 3, 4, 5, "name", ""},
        LineCase{"ArgumentsAfterTheEighthIgnored", {"x", "1", "2", "3", "4", "5", "n", "t", "extra"}, true, false, 1, 2, 3, 4, 5, "n", "t"},
        // Numbers are cut at 11 characters before conversion: the twelfth
        // digit never counts, and a value beyond 32 bits is held at the limit.
        LineCase{"NumberCutAtEleven", {"x", "123456789012", "-2147483648", "99999999999", "0"}, true, false, 2147483647, -2147483648, 2147483647, 0, -1, "", ""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// The limits count the bytes kept: 150 become 99 for the switch, 60 and 80 become 49 for the name
// and the tag.
TEST(CommandLineLimits, TextsAreCutAtTheirLimits)
{
    const std::string longName(60, 'n');
    const std::string longTag(80, 't');
    const std::string longSwitch(150, 's');
    const CommandLine line =
        ParseCommandLine({"p", longSwitch, "0", "0", "0", "0", "1", longName, longTag});
    EXPECT_EQ(line.borderSwitch, std::string(99, 's'));
    EXPECT_EQ(line.operatorName, std::string(49, 'n'));
    EXPECT_EQ(line.operatorTag, std::string(49, 't'));
}

// 张 is D5 C5: one byte short of room, it goes whole, never its lead alone.
TEST(CommandLineLimits, CutsNeverSplitACharacter)
{
    // Must compile to the two GBK bytes. As three UTF-8 bytes it would not fit behind limit - 2
    // letters, and the second check below would fail.
    const std::string zhang = "张";
    struct Case {
        std::size_t position;
        std::size_t limit;
    } cases[] = {{1, CommandLine::kBorderSwitchLimit}, {7, CommandLine::kTextLimit}, {8, CommandLine::kTextLimit}};
    for (const Case& c : cases) {
        // This list includes position 0, so c.position indexes it directly.
        std::vector<std::string> args = {"p", "x", "0", "0", "851", "587", "3", "n", "t"};
        // One byte is left where two are needed. The text ends there: the "T" behind the character
        // must not move up into the free byte.
        args[c.position] = std::string(c.limit - 1, 'a') + zhang + "T01";
        const CommandLine line = ParseCommandLine(args);
        const std::string& got =
            c.position == 1 ? line.borderSwitch : c.position == 7 ? line.operatorName : line.operatorTag;
        EXPECT_EQ(got, std::string(c.limit - 1, 'a')) << c.position;
        // One letter fewer leaves exactly two bytes, so the character is kept and only "T01" is
        // lost.
        args[c.position] = std::string(c.limit - 2, 'a') + zhang + "T01";
        const CommandLine fits = ParseCommandLine(args);
        const std::string& whole =
            c.position == 1 ? fits.borderSwitch : c.position == 7 ? fits.operatorName : fits.operatorTag;
        EXPECT_EQ(whole, std::string(c.limit - 2, 'a') + zhang) << c.position;
    }
}

TEST(CommandLineLimits, GbkOperatorTextSurvivesWhole)
{
    const CommandLine line = ParseCommandLine({"p", "x", "0", "0", "0", "0", "1", "张三", "检测员"});
    EXPECT_EQ(line.operatorName, std::string("张三"));
    EXPECT_EQ(line.operatorTag, std::string("检测员"));
}

// Desktop 1920 x 1080 at the origin, and one of two screens side by side
// with the second left of the first (negative coordinates).
TEST(PlacementClamp, HoldsThePlacedWindowOnTheDesktop)
{
    // The last two numbers are width and height, not right and bottom: wide runs from -1280 to
    // 1920, which makes 3200.
    const ScreenRect desk{0, 0, 1920, 1080};
    const ScreenRect wide{-1280, 0, 3200, 1080};
    const std::int32_t big = 2147483647;
    // 2147483648 without its sign does not fit a 32-bit int, hence the subtraction.
    const std::int32_t small = -2147483647 - 1;
    // The size is settled before the position: at most the desktop, but never under 212 x 146,
    // even on a smaller desktop. Then the window is moved back inside: 400 x 300 asked at 1900,
    // 1000 goes to 1920 - 400 = 1520 and 1080 - 300 = 780. With big as left, left + width exceeds
    // 32 bits, so the clamp cannot rely on that sum in std::int32_t. An empty desktop leaves the
    // position alone.
    struct Row {
        const char* name;
        ScreenRect desktop;
        ScreenRect asked;
        ScreenRect expected;
    } rows[] = {
        {"WithinUnchanged", desk, {100, 50, 1024, 700}, {100, 50, 1024, 700}},
        {"WholeDesktopUnchanged", desk, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"MinimumUnchanged", desk, {10, 10, 212, 146}, {10, 10, 212, 146}},
        {"AtTheFarCornerUnchanged", desk, {1708, 934, 212, 146}, {1708, 934, 212, 146}},
        {"HugeBecomesTheDesktop", desk, {0, 0, big, big}, {0, 0, 1920, 1080}},
        {"NegativeSizeBecomesTheMinimum", desk, {100, 100, -50, -50}, {100, 100, 212, 146}},
        {"ZeroSizeBecomesTheMinimum", desk, {100, 100, 0, 0}, {100, 100, 212, 146}},
        {"PastTheRightEdgeMovedBack", desk, {1900, 1000, 400, 300}, {1520, 780, 400, 300}},
        {"FarOffMovedBack", desk, {big, big, 400, 300}, {1520, 780, 400, 300}},
        {"FarNegativeMovedBack", desk, {small, small, 400, 300}, {0, 0, 400, 300}},
        {"LeftScreenOfTwoUnchanged", wide, {-1200, 40, 1100, 760}, {-1200, 40, 1100, 760}},
        {"SpansBothScreensUnchanged", wide, {-640, 0, 1920, 1080}, {-640, 0, 1920, 1080}},
        {"LeftOfBothMovedToTheLeftScreen", wide, {-5000, 0, 800, 600}, {-1280, 0, 800, 600}},
        {"DesktopSmallerThanTheMinimum", {0, 0, 100, 100}, {50, 50, 10, 10}, {0, 0, 212, 146}},
        {"NoDesktopOnlyTheMinimum", {0, 0, 0, 0}, {5000, 5000, 1, 1}, {5000, 5000, 212, 146}},
    };
    for (const Row& r : rows) {
        // Both parameters are a ScreenRect, so swapping them would still compile.
        const ScreenRect got = ClampPlacement(r.asked, r.desktop);
        EXPECT_EQ(got.left, r.expected.left) << r.name;
        EXPECT_EQ(got.top, r.expected.top) << r.name;
        EXPECT_EQ(got.width, r.expected.width) << r.name;
        EXPECT_EQ(got.height, r.expected.height) << r.name;
    }
}

}  // namespace
}  // namespace nimla
