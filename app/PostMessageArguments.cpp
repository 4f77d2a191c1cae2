/*
 * Turns the sender's command line into a StationMessage of kind WindowMessage.
 * IsPostMessageCommand only recognises the switch; ParsePostMessageArguments then demands exactly
 * five arguments and sends the last three through ParseStationNumber. The numbers are collected in
 * locals first, so the caller's message stays untouched when one of them is refused.
 */
#include "app/PostMessageArguments.h"

#include <cstring>
#include <limits>

namespace nimla {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsPostMessageCommand(int argc, const char* const* argv)
{
    return argc >= 2 && argv != nullptr && argv[1] != nullptr &&
           std::strcmp(argv[1], kPostMessageSwitch) == 0;
}

bool ParseStationNumber(const char* text, std::int64_t* out)
{
    if (text == nullptr || out == nullptr || text[0] == '\0')
        return false;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const char* p = text + 2;
        // Sixteen digits fill 64 bits exactly, so the shift below drops nothing; leading zeros
        // count towards the sixteen.
        if (*p == '\0' || std::strlen(p) > 16)
            return false;
        std::uint64_t v = 0;
        for (; *p != '\0'; ++p) {
            const int d = HexDigit(*p);
            if (d < 0)
                return false;
            v = (v << 4) | static_cast<std::uint64_t>(d);
        }
        *out = static_cast<std::int64_t>(v);
        return true;
    }
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // A sign with no digit after it is refused.
    if (*p == '\0')
        return false;
    // Accumulate as a magnitude; the negative range is one larger.
    const std::uint64_t limit = negative
        ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1u
        : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t v = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        const auto d = static_cast<std::uint64_t>(*p - '0');
        // Tested before multiplying, so v * 10 + d cannot pass limit. With limit
        // 9223372036854775807 and v 922337203685477580, d = 7 passes, while d = 8 gives (limit -
        // 8) / 10 = 922337203685477579 and is refused.
        if (v > (limit - d) / 10)
            return false;
        v = v * 10 + d;
    }
    *out = negative ? static_cast<std::int64_t>(0u - v) : static_cast<std::int64_t>(v);
    return true;
}

bool ParsePostMessageArguments(int argc, const char* const* argv, StationMessage* out)
{
    if (out == nullptr || argc != 5 || !IsPostMessageCommand(argc, argv))
        return false;
    std::int64_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    if (!ParseStationNumber(argv[2], &message) || !ParseStationNumber(argv[3], &wParam) ||
        !ParseStationNumber(argv[4], &lParam))
        return false;
    // 0xFFFFFFFFFFFFFFFF arrives here as -1 and is refused; 0xFFFFFFFF is the largest number
    // accepted.
    if (message < 0 || message > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
        return false;
    out->kind = StationMessageKind::WindowMessage;
    out->message = static_cast<std::uint32_t>(message);
    out->wParam = wParam;
    out->lParam = lParam;
    return true;
}

}  // namespace nimla
