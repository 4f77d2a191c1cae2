#pragma once
#include <cstddef>
#include <cstring>

// The one way a text goes into a fixed-width record field: at most width-1
// bytes of src, always terminated, nothing written past the field. The cut is
// by bytes, as the station's own tools cut (a double-byte character at the edge
// may lose its second byte).

namespace nimla::platform {

inline void CopyFixedText(char* dst, std::size_t width, const char* src)
{
    if (dst == nullptr || width == 0)
        return;
    std::size_t n = 0;
    if (src != nullptr)
        while (n + 1 < width && src[n] != '\0')
            ++n;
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

}  // namespace nimla::platform
