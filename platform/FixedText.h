#pragma once
#include <cstddef>
#include <cstring>

#include "platform/Gbk.h"

// The one cut rule for GBK text under a length limit, and the one way a text
// goes into a fixed-width record field.
//
// A double-byte character (lead byte 0x81-0xFE, then a trail byte 0x40-0x7E or
// 0x80-0xFE) is kept whole or not at all: half a character would pair its lead
// byte with whatever follows the text (the ']' of "name[tag]" on the operator
// line) and hand a broken character on to the components. A lead byte whose
// next byte is no trail byte is a byte of its own, but a cut never ends on
// one, for the same reason.

namespace nimla::platform {

// How many of the first `length` bytes of text stay under a limit of `limit`
// bytes. A text that fits is kept whole, whatever it holds.
inline std::size_t GbkCutLength(const char* text, std::size_t length, std::size_t limit)
{
    if (length <= limit)
        return length;
    std::size_t n = 0;
    bool loneLead = false;  // the last kept unit is a lead byte without its trail
    for (;;) {
        const auto b = static_cast<unsigned char>(text[n]);
        const bool pair = IsGbkLeadByte(b) && n + 1 < length && IsGbkTrailByte(static_cast<unsigned char>(text[n + 1]));
        const std::size_t unit = pair ? 2 : 1;
        if (n + unit > limit)
            break;
        n += unit;
        loneLead = !pair && IsGbkLeadByte(b);
    }
    if (loneLead)
        --n;
    return n;
}

// At most width-1 bytes of src (cut by the rule above), always terminated,
// nothing written past the field.
inline void CopyFixedText(char* dst, std::size_t width, const char* src)
{
    if (dst == nullptr || width == 0)
        return;
    std::size_t length = 0;
    if (src != nullptr)
        while (length < width && src[length] != '\0')
            ++length;
    const std::size_t n = GbkCutLength(src, length, width - 1);
    if (n > 0)
        std::memmove(dst, src, n);
    dst[n] = '\0';
}

template <std::size_t N>
inline void CopyFixedText(char (&dst)[N], const char* src)
{
    CopyFixedText(dst, N, src);
}

// Length of a fixed-width field's text, never reading past the field.
inline std::size_t FixedTextLength(const char* field, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && field[n] != '\0')
        ++n;
    return n;
}

// Ends a field an outside library filled without a terminator by the same
// rule: a field that fills all its width is cut to at most width-1 bytes.
inline void TerminateFixedText(char* field, std::size_t width)
{
    if (field == nullptr || width == 0)
        return;
    const std::size_t length = FixedTextLength(field, width);
    if (length == width)
        field[GbkCutLength(field, length, width - 1)] = '\0';
}

}  // namespace nimla::platform
