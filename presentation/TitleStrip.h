#pragma once
// The title strip's arithmetic: the band gradient, the end colour of a
// background colour, the text fit and placement, and the relief layers.
#include <cstdint>

#include "presentation/Colour.h"

namespace nimla::presentation {

inline constexpr std::uint32_t kTitleStripGradientStart = Rgb(255, 255, 255);
inline constexpr std::uint32_t kTitleStripGradientEnd = Rgb(0, 0, 0);
inline constexpr std::uint32_t kTitleStripTextColour = Rgb(0, 0, 255);
// The first font's height when the control's font gives none.
inline constexpr int kTitleStripDefaultTextHeight = 20;
// What the height fit leaves free of the control's height.
inline constexpr int kTitleStripMargin = 6;

// A background colour c runs to c - 1 taken as a 32-bit number, or to 1 when
// c is 0: nearly uniform when the red byte is not 0.
std::uint32_t GradientEndFor(std::uint32_t colour);

// Bands from start towards end over x = 0 .. width: N = the largest channel
// difference, band i from trunc(i * width / N) to trunc((i + 1) * width / N),
// coloured trunc(S + i * (E - S) / N) per channel, all in single precision.
// Equal colours give no band. Each band reaches from y = 0 to one row below
// the bottom edge, as the station's fill does.
class GradientBands {
public:
    struct Band {
        int left;
        int right;
        std::uint32_t colour;
    };

    GradientBands(int width, std::uint32_t start, std::uint32_t end);
    int Count() const { return count_; }
    Band operator[](int i) const;

private:
    int count_ = 0;
    float band_ = 0.0f;
    float start_[3] = {};
    float step_[3] = {};
};

// The second font's height: a control relatively wider than the text (as
// measured with the first font, cx x cy) is filled in height less the margin,
// else in width; MulDiv rounding. 0 or less when nothing can be drawn.
int FitTextHeight(int firstHeight, int width, int height, int cx, int cy);

struct TextOrigin {
    int x;
    int y;
    bool operator==(const TextOrigin&) const = default;
};

// The text measured with the second font, centred by integer division.
TextOrigin CentreText(int width, int height, int cx, int cy);

// With relief on, the text and its layers move this far right and down.
inline constexpr int kReliefShift = 3;

// The four system 3-D colours the relief is drawn in, in drawing order.
enum class ReliefColour { DarkShadow, Highlight, Shadow, Light };

struct ReliefLayer {
    ReliefColour colour;
    int offsets[3][2];  // (x, y) from the shifted position
};

inline constexpr ReliefLayer kReliefLayers[4] = {
    {ReliefColour::DarkShadow, {{2, -2}, {-2, 2}, {-2, -2}}},
    {ReliefColour::Highlight, {{-1, 2}, {2, -1}, {2, 2}}},
    {ReliefColour::Shadow, {{1, -1}, {-1, 1}, {-1, -1}}},
    {ReliefColour::Light, {{0, 1}, {1, 0}, {1, 1}}},
};

}  // namespace nimla::presentation
