#pragma once
// Station colours are 32-bit values with red in the lowest byte, green in the
// next and blue in the third; the toolkit wants QColor.
#include <QColor>

#include <cstdint>

namespace nimla::ui {

constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}

inline QColor FromColourRef(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

inline std::uint32_t ToColourRef(const QColor& c)
{
    return Rgb(c.red(), c.green(), c.blue());
}

}  // namespace nimla::ui
