// The command-line reader on arbitrary arguments (NUL separates them in the
// input; argument 0 is the program).
//
// Invariants: no fault; every text is cut at its limit, before a double-byte
// character that does not fit whole; a placed start needs
// all of positions 1 to 5; positions 6 to 8 are present exactly when there
// are that many arguments on a placed start; a number is the atoi reading of
// at most 11 bytes held to the 32-bit range.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "manager/CommandLine.h"

namespace {

// Independent reading of the number rule, for comparison.
std::int64_t ExpectedNumber(const std::string& text)
{
    const std::string cut = text.substr(0, nimla::CommandLine::kNumberLimit);
    std::size_t i = 0;
    while (i < cut.size() && std::isspace(static_cast<unsigned char>(cut[i])))
        ++i;
    bool negative = false;
    if (i < cut.size() && (cut[i] == '+' || cut[i] == '-'))
        negative = cut[i++] == '-';
    std::int64_t v = 0;
    while (i < cut.size() && cut[i] >= '0' && cut[i] <= '9')
        v = v * 10 + (cut[i++] - '0');  // at most 11 digits: no 64-bit overflow
    if (negative)
        v = -v;
    const std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return v < lo ? lo : (v > hi ? hi : v);
}

// Independent reading of the cut rule for texts: the longest prefix within
// the limit that ends after a whole character, never on a lead byte whose
// next byte is no trail byte.
std::string ExpectedCut(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    auto lead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
    auto trail = [](unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; };
    std::size_t i = 0;
    std::size_t end = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool pair = lead(b) && i + 1 < text.size() && trail(static_cast<unsigned char>(text[i + 1]));
        const std::size_t width = pair ? 2 : 1;
        if (i + width > limit)
            break;
        i += width;
        if (pair || !lead(b))
            end = i;
    }
    return text.substr(0, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using nimla::CommandLine;
    nimla::fuzz::FuzzInput in(data, size);
    std::vector<std::string> args{"NimlaCalibManager"};
    while (!in.Empty() && args.size() < 12)
        args.emplace_back(in.Until('\0'));

    const CommandLine cl = nimla::ParseCommandLine(args);
    const std::size_t n = args.size();

    if (cl.borderSwitchPresent != (n > 1))
        std::abort();
    if (cl.borderSwitch.size() > CommandLine::kBorderSwitchLimit ||
        cl.operatorName.size() > CommandLine::kTextLimit || cl.operatorTag.size() > CommandLine::kTextLimit)
        std::abort();
    if (n > 1 && cl.borderSwitch != ExpectedCut(args[1], CommandLine::kBorderSwitchLimit))
        std::abort();
    if (cl.placed != (n > 5))
        std::abort();
    if (cl.placed) {
        if (cl.left != ExpectedNumber(args[2]) || cl.top != ExpectedNumber(args[3]) ||
            cl.width != ExpectedNumber(args[4]) || cl.height != ExpectedNumber(args[5]))
            std::abort();
    }
    if (cl.rightsPresent != (n > 6) || cl.operatorNamePresent != (n > 7) || cl.operatorTagPresent != (n > 8))
        std::abort();
    if (cl.rightsPresent && cl.rightsLevel != ExpectedNumber(args[6]))
        std::abort();
    if (cl.operatorNamePresent && cl.operatorName != ExpectedCut(args[7], CommandLine::kTextLimit))
        std::abort();
    if (cl.operatorTagPresent && cl.operatorTag != ExpectedCut(args[8], CommandLine::kTextLimit))
        std::abort();
    if (cl.SuppressesBorder() != (n > 1 && cl.borderSwitch == "-1"))
        std::abort();
    return 0;
}
