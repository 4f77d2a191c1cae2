#pragma once
// Station colours are 32-bit values with red in the lowest byte, green in the
// next and blue in the third; the toolkit wants QColor.
#include <QColor>

#include <cstdint>

#include "presentation/Colour.h"

namespace nimla::ui {

using presentation::Rgb;

inline QColor FromColourRef(std::uint32_t c)
{
    return QColor(presentation::RedOf(c), presentation::GreenOf(c), presentation::BlueOf(c));
}

inline std::uint32_t ToColourRef(const QColor& c)
{
    return Rgb(c.red(), c.green(), c.blue());
}

}  // namespace nimla::ui
