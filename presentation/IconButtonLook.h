#pragma once
// The icon button's look in numbers, for both front ends: the colours under
// the mouse, where the icon and the caption go, and the focus mark.
#include <cstdint>

#include "presentation/Colour.h"

namespace nimla::presentation {

// What the main window asks of every button: the background under the mouse
// 30 lighter per channel, the caption under the mouse orange.
inline constexpr int kHoverBackgroundShift = 30;
inline constexpr std::uint32_t kHoverTextColour = Rgb(200, 128, 0);
// A disabled caption is grey whatever the window's text colour is, as the
// system draws unavailable buttons.
inline constexpr std::uint32_t kDisabledCaptionColour = Rgb(128, 128, 128);
// A transparent button shows its hover background washed half over the
// window's background.
inline constexpr int kHoverWashAlpha = 128;
inline constexpr int kButtonIconSize = 32;
// How far inside the button's edge the focus mark runs.
inline constexpr int kFocusMarkInset = 2;

// Each of red, green and blue moved by offset and kept within 0..255.
std::uint32_t ShiftColour(std::uint32_t colour, int offset);

// Where a button of width x height puts its icon (left, top, a square side;
// side 0 without an icon) and its caption's box (left to right, full height).
// A pressed button draws both one pixel right and down.
struct ButtonParts {
    int iconLeft;
    int iconTop;
    int iconSide;
    int textLeft;
    int textRight;
};
ButtonParts LayOutButton(int width, int height, bool hasIcon, bool pressed);

}  // namespace nimla::presentation
