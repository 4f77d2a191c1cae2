/*
 * Turns two colours into a run of solid bands, and fits and centres a text in a box. The
 * GradientBands constructor fixes the band width and channel steps once, and operator[] derives
 * each band from them alone.
 */
#include "presentation/TitleStrip.h"

#include <cstdlib>

#include "presentation/MulDiv.h"
#include "presentation/SinglePrecision.h"

namespace nimla::presentation {

// Subtracting from 0 would wrap to all bits set, which reads as white.
std::uint32_t GradientEndFor(std::uint32_t colour) { return colour != 0 ? colour - 1 : 1; }

GradientBands::GradientBands(int width, std::uint32_t start, std::uint32_t end)
{
    const int from[3] = {RedOf(start), GreenOf(start), BlueOf(start)};
    const int to[3] = {RedOf(end), GreenOf(end), BlueOf(end)};
    int n = 0;
    for (int c = 0; c < 3; ++c)
        if (std::abs(to[c] - from[c]) > n)
            n = std::abs(to[c] - from[c]);
    count_ = n;
    // Leaves the count at 0 and avoids dividing by zero below.
    if (n == 0)
        return;
    const float fn = static_cast<float>(n);
    band_ = Single(static_cast<float>(width) / fn);
    for (int c = 0; c < 3; ++c) {
        start_[c] = static_cast<float>(from[c]);
        step_[c] = Single(static_cast<float>(to[c] - from[c]) / fn);
    }
}

GradientBands::Band GradientBands::operator[](int i) const
{
    const float fi = static_cast<float>(i);
    Band b;
    b.left = static_cast<int>(Single(fi * band_));
    // The same product gives the next band's left, so neighbours meet without a gap. Bands can be
    // empty: width 100 with 255 bands runs band 0 from 0 to 0.
    b.right = static_cast<int>(Single((fi + 1.0f) * band_));
    int channel[3];
    for (int c = 0; c < 3; ++c)
        channel[c] = static_cast<int>(Single(start_[c] + Single(fi * step_[c])));
    b.colour = Rgb(channel[0], channel[1], channel[2]);
    return b;
}

int FitTextHeight(int firstHeight, int width, int height, int cx, int cy)
{
    // Compares width / cx with height / cy without dividing: 300 x 40 against text 100 x 20 is
    // 6000 > 4000, so height decides.
    if (static_cast<long long>(width) * cy > static_cast<long long>(height) * cx)
        return MulDiv(firstHeight, height - kTitleStripMargin, cy);
    return MulDiv(firstHeight, width, cx);
}

TextOrigin CentreText(int width, int height, int cx, int cy) { return {(width - cx) / 2, (height - cy) / 2}; }

}  // namespace nimla::presentation
