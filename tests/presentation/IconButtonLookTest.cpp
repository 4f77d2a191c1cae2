#include "presentation/IconButtonLook.h"

#include <gtest/gtest.h>

namespace nimla::presentation {
namespace {

TEST(IconButtonLook, ShiftKeepsEveryChannelWithinAByte)
{
    struct Case {
        std::uint32_t colour;
        int offset;
        std::uint32_t shifted;
    };
    const Case cases[] = {
        {Rgb(212, 208, 200), 30, Rgb(242, 238, 230)},
        {Rgb(240, 10, 226), 30, Rgb(255, 40, 255)},  // each channel clamped alone
        {Rgb(20, 100, 0), -30, Rgb(0, 70, 0)},
        {Rgb(255, 255, 255), 30, Rgb(255, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftColour(c.colour, c.offset), c.shifted) << std::hex << c.colour << " " << std::dec << c.offset;
}

TEST(IconButtonLook, IconCentredInHeightAndTheCaptionAfterIt)
{
    struct Case {
        int width, height;
        bool icon, pressed;
        ButtonParts parts;
    };
    const Case cases[] = {
        // A column button: the icon at its full size, centred.
        {165, 50, true, false, {4, 9, 32, 40, 161}},
        {165, 50, true, true, {5, 10, 32, 41, 162}},
        // Lower than the icon: the icon shrinks to leave a pixel above and below.
        {78, 20, true, false, {4, 1, 18, 26, 74}},
        // No icon: the caption has the whole width but the edges.
        {78, 38, false, false, {4, 0, 0, 4, 74}},
        {10, 1, true, false, {4, 0, 0, 8, 6}},
    };
    for (const Case& c : cases) {
        const ButtonParts p = LayOutButton(c.width, c.height, c.icon, c.pressed);
        EXPECT_EQ(p.iconLeft, c.parts.iconLeft) << c.width << "x" << c.height;
        EXPECT_EQ(p.iconTop, c.parts.iconTop) << c.width << "x" << c.height;
        EXPECT_EQ(p.iconSide, c.parts.iconSide) << c.width << "x" << c.height;
        EXPECT_EQ(p.textLeft, c.parts.textLeft) << c.width << "x" << c.height;
        EXPECT_EQ(p.textRight, c.parts.textRight) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace nimla::presentation
