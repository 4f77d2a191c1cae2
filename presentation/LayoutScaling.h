#pragma once
// The layout scaler's arithmetic: control kinds by window class name, the carry
// rule, the height rules and the combo box's drop-down size. Each front end
// walks its own controls and measures its own text; what a control's new
// rectangle is, is decided here.
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "presentation/SinglePrecision.h"

namespace nimla::presentation {

enum ControlKind : std::int32_t {
    KindStatic = 0,
    KindEdit = 1,
    KindButton = 2,
    KindComboBox = 3,
    KindListView = 4,
    KindIpAddress = 5,
    KindOther = 1000,
};

// Kind by window class name, without regard to ASCII letter case; only the
// first 99 characters of the name count, as a class name read into a 100-byte
// buffer. Unknown names give KindOther.
std::int32_t ClassifyWindowClass(std::string_view className);

// One edge: v * r truncated (the product in extended precision), the
// single-precision fraction added to carry, one pixel more (or less) once
// |carry| > 1.
// Inline: a pass calls it four times a control, and the window's own cost is
// what a pass should be measured by.
inline int CarryRule(int v, float r, float& carry)
{
    // The truncated product is formed in extended precision, the fraction
    // carried in single precision.
    const int scaled = static_cast<int>(static_cast<long double>(v) * static_cast<long double>(r));
    const float product = Single(Single(static_cast<float>(v)) * r);
    carry = Single(Single(carry + product) - Single(static_cast<float>(scaled)));
    int result = scaled;
    if (std::fabs(carry) > 1.0f) {
        const int whole = static_cast<int>(carry);
        result += whole;
        carry = Single(carry - static_cast<float>(whole));
    }
    return result;
}

struct ScaleRatios {
    float rx = 1.0f;
    float ry = 1.0f;
};

// The ratios from the size at the last pass to the size now; false when any of
// the four is 0 or less (a minimised window): nothing is to change then.
bool RatiosBetween(int oldWidth, int oldHeight, int newWidth, int newHeight, ScaleRatios& out);

// Small text controls keep their height: kinds Static, Edit, Button under 50 pixels.
inline bool KeepsHeight(std::int32_t kind, int height)
{
    return (kind == KindStatic || kind == KindEdit || kind == KindButton) && height < 50;
}

// Whether the kept-height rule wants the text height for a control whose new
// top is top: not for one at top 0 that is 0 high.
inline bool NeedsTextHeight(int top, int height) { return !(top == 0 && top + height == 0); }

// The bottom of a control that keeps its height: top + height, or
// top + textHeight + 2 when the text would not fit.
inline int KeptBottom(int top, int height, int textHeight)
{
    if (!NeedsTextHeight(top, height))
        return top + height;
    return height < textHeight ? top + textHeight + 2 : top + height;
}

struct ControlRect {
    int left, top, right, bottom;
    bool operator==(const ControlRect&) const = default;
};

// The drop-down list of a combo box: the widest item + a vertical scroll bar +
// two 3-D edges, and character height + 5 for each of the first 10 items.
// The extra height is the list's: the closed box keeps its own scaled height.
struct DropDownSize {
    int width = 0;
    int extraHeight = 0;
};
DropDownSize FitComboDropDown(std::span<const int> itemTextWidths, int averageCharWidth, int charHeight,
                              int scrollBarWidth, int edgeWidth);

// The four carry tables, one entry per visible child in child order.
class LayoutCarries {
public:
    static constexpr int kSlots = 500;
    enum Edge { Left = 0, Top = 1, Right = 2, Bottom = 3 };

    void Reset();
    float Carry(Edge edge, int slot) const;

    // The k-th visible child's new rectangle (parent client coordinates).
    // measureTextHeight() is called only when the height rule needs it.
    // Children beyond the last slot are scaled by plain truncation: a scratch
    // carry of 0 each time.
    template <class MeasureTextHeight>
    ControlRect ScaleControl(int slot, ControlRect r, ScaleRatios ratios, std::int32_t kind,
                             MeasureTextHeight&& measureTextHeight)
    {
        float scratch[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const bool hasSlot = slot >= 0 && slot < kSlots;
        auto carry = [&](Edge edge) -> float& {
            return hasSlot ? carries_[edge][static_cast<std::size_t>(slot)] : scratch[edge];
        };
        const int height = r.bottom - r.top;
        ControlRect out;
        out.top = CarryRule(r.top, ratios.ry, carry(Top));
        out.left = CarryRule(r.left, ratios.rx, carry(Left));
        out.right = CarryRule(r.right, ratios.rx, carry(Right));
        if (KeepsHeight(kind, height))
            out.bottom = NeedsTextHeight(out.top, height) ? KeptBottom(out.top, height, measureTextHeight())
                                                          : out.top + height;
        else
            out.bottom = CarryRule(r.bottom, ratios.ry, carry(Bottom));
        return out;
    }

private:
    std::array<std::array<float, kSlots>, 4> carries_{};
};

}  // namespace nimla::presentation
