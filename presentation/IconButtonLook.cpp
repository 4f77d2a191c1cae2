/*
 * Works out a button's shifted colours and the places of its icon and caption from plain numbers.
 */
#include "presentation/IconButtonLook.h"

#include <algorithm>

namespace nimla::presentation {

std::uint32_t ShiftColour(std::uint32_t colour, int offset)
{
    // Without the clamp, Rgb's mask would wrap a bright channel: 260 would become 4.
    auto shift = [offset](int channel) { return std::clamp(channel + offset, 0, 255); };
    return Rgb(shift(RedOf(colour)), shift(GreenOf(colour)), shift(BlueOf(colour)));
}

ButtonParts LayOutButton(int width, int height, bool hasIcon, bool pressed)
{
    constexpr int kEdge = 4;
    const int shift = pressed ? 1 : 0;
    ButtonParts parts{kEdge + shift, 0, 0, kEdge + shift, width - kEdge + shift};
    if (!hasIcon)
        return parts;
    // Keeps a row free above and below: height 24 gives side 22 and, unpressed, top 1.
    const int side = std::max(0, std::min(kButtonIconSize, height - 2));
    parts.iconSide = side;
    parts.iconTop = (height - side) / 2 + shift;
    // The caption starts a small gap after the icon.
    parts.textLeft = parts.iconLeft + side + kEdge;
    return parts;
}

}  // namespace nimla::presentation
