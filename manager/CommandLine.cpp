/*
 * Turns the program's arguments into a CommandLine record and fits a requested window rectangle to
 * the desktop. ParseCommandLine reads by position and stops early when too few arguments came,
 * cutting texts to a byte limit and passing numbers through CommandLineNumber. That conversion
 * never fails: it yields 0 or the nearest 32-bit limit instead, and the bench's serial settings
 * use it too. ClampPlacement works on plain rectangles and keeps no state.
 */
#include "manager/CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/FixedText.h"

namespace nimla {

namespace {

std::string CutAt(const std::string& text, std::size_t limit)
{
    return text.substr(0, platform::GbkCutLength(text.data(), text.size(), limit));
}

// Spelled out rather than calling isspace, whose result depends on the locale and is undefined for
// the negative char values GBK bytes can have.
bool IsAtoiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Reads as atoi does: leading space, one sign, then digits up to the first other byte. " -12ab"
// gives -12, while "+-5" and an empty text give 0.
std::int32_t CommandLineNumber(const std::string& text, std::size_t limit)
{
    const std::string cut = CutAt(text, limit);
    std::size_t i = 0;
    while (i < cut.size() && IsAtoiSpace(cut[i]))
        ++i;
    bool negative = false;
    if (i < cut.size() && (cut[i] == '+' || cut[i] == '-')) {
        negative = cut[i] == '-';
        ++i;
    }
    // At most 11 bytes can never overflow 64 bits.
    std::int64_t value = 0;
    while (i < cut.size() && cut[i] >= '0' && cut[i] <= '9') {
        value = value * 10 + (cut[i] - '0');
        ++i;
        // For longer limits, stopping past 2^40 keeps the next multiplication within 64 bits. The
        // value is already beyond 32 bits, so the digits left unread cannot change the clamped
        // result.
        if (value > std::int64_t{1} << 40)
            break;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

ScreenRect ClampPlacement(const ScreenRect& asked, const ScreenRect& desktop)
{
    // 64 bits: left + width of two 32-bit values may not fit in 32.
    auto clamp = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
    ScreenRect out = asked;
    out.width = std::max(asked.width, kMinimumPlacedWidth);
    out.height = std::max(asked.height, kMinimumPlacedHeight);
    if (desktop.width <= 0 || desktop.height <= 0)
        return out;
    // The minimum wins over a desktop smaller than it, so the window may still be larger than the
    // desktop.
    out.width = std::min(out.width, std::max(desktop.width, kMinimumPlacedWidth));
    out.height = std::min(out.height, std::max(desktop.height, kMinimumPlacedHeight));
    // The furthest left that keeps the whole window visible: a desktop at 0 of width 1920 and a
    // final width of 800 give 1120, so an asked left of 1500 becomes 1120.
    const std::int64_t right = std::int64_t{desktop.left} + desktop.width - out.width;
    const std::int64_t bottom = std::int64_t{desktop.top} + desktop.height - out.height;
    // For a window wider than the desktop, right falls below desktop.left; the max then pins the
    // window to the left edge. The top works likewise.
    out.left = static_cast<std::int32_t>(clamp(asked.left, desktop.left, std::max<std::int64_t>(right, desktop.left)));
    out.top = static_cast<std::int32_t>(clamp(asked.top, desktop.top, std::max<std::int64_t>(bottom, desktop.top)));
    return out;
}

bool CommandLine::SuppressesBorder() const
{
    // "-1" holds no letter, so comparing it without regard to case is a plain
    // comparison: "-01", "1" and " -1" keep the border.
    return borderSwitchPresent && borderSwitch == "-1";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    // Position 0 is the program, and the empty case is tested first because size() - 1 would wrap
    // around.
    const std::size_t count = arguments.empty() ? 0 : arguments.size() - 1;
    auto at = [&](std::size_t position) -> const std::string& { return arguments[position]; };

    if (count < 1)
        return line;
    line.borderSwitchPresent = true;
    line.borderSwitch = CutAt(at(1), CommandLine::kBorderSwitchLimit);

    // One to four arguments give only the border switch; a partial rectangle is ignored and placed
    // is not set.
    if (count < 5)
        return line;
    line.left = CommandLineNumber(at(2));
    line.top = CommandLineNumber(at(3));
    line.width = CommandLineNumber(at(4));
    line.height = CommandLineNumber(at(5));

    if (count >= 6) {
        line.rightsPresent = true;
        line.rightsLevel = CommandLineNumber(at(6));
    }
    if (count >= 7) {
        line.operatorNamePresent = true;
        line.operatorName = CutAt(at(7), CommandLine::kTextLimit);
    }
    if (count >= 8) {
        line.operatorTagPresent = true;
        line.operatorTag = CutAt(at(8), CommandLine::kTextLimit);
    }
    line.placed = true;
    return line;
}

}  // namespace nimla
