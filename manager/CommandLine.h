#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nimla {

// What the line's main program passes on the command line (position 0 is the
// program): 1 border switch, 2-5 left, top, width, height in screen pixels,
// 6 rights level, 7 operator name, 8 operator tag. Arguments after the eighth
// are ignored.
//
// An argument longer than its limit is cut at the limit before it is used:
// 99 bytes for the border switch, 11 for each number, 49 for each text. The
// cut never splits a double-byte character (platform/FixedText.h). A number
// is read from the cut text by the standard atoi rule (leading white space,
// optional sign, digits up to the first other character, 0 without digits);
// a value outside the 32-bit range is held at the nearest end of that range
// rather than left to overflow.
struct CommandLine {
    static constexpr std::size_t kBorderSwitchLimit = 99;
    static constexpr std::size_t kNumberLimit = 11;
    static constexpr std::size_t kTextLimit = 49;

    bool borderSwitchPresent = false;
    std::string borderSwitch;

    // A placed start needs all of positions 1 to 5; with fewer the placement
    // read so far has no effect and positions 6 to 8 cannot be present.
    bool placed = false;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Each of positions 6, 7 and 8 is tested on its own.
    bool rightsPresent = false;
    std::int32_t rightsLevel = -1;
    bool operatorNamePresent = false;
    std::string operatorName;
    bool operatorTagPresent = false;
    std::string operatorTag;

    // Only the text "-1" takes the border away.
    bool SuppressesBorder() const;
};

// A rectangle of screen pixels: position and size.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The smallest placed window whose layout still works: a quarter of the
// 851 x 587 template each way.
constexpr std::int32_t kMinimumPlacedWidth = 851 / 4;
constexpr std::int32_t kMinimumPlacedHeight = 587 / 4;

// A placed start's rectangle held within reason: no smaller than the minimum
// (a 0 x 0 window nobody can see), no larger than the virtual desktop (a
// 32767-pixel window and its gigabytes of backing store), moved only as far
// as it takes to lie on the desktop. A rectangle that lies on the desktop at
// least the minimum size comes back unchanged. A desktop of no size (none
// could be told) holds only the minimum.
ScreenRect ClampPlacement(const ScreenRect& asked, const ScreenRect& desktop);

// arguments[0] is the program; every other element is one argument (GBK).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// atoi on at most `limit` bytes of text, held to the 32-bit range.
std::int32_t CommandLineNumber(const std::string& text, std::size_t limit = CommandLine::kNumberLimit);

}  // namespace nimla
