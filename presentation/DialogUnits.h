#pragma once
// Dialog units to pixels, as the system's dialog manager converts a template.

namespace nimla::presentation {

// Dialog base units: the dialog font's average character width and its height
// in pixels. A dialog unit is a quarter of the first horizontally and an
// eighth of the second vertically.
struct DialogBaseUnits {
    int x;
    int y;
};

struct PixelRect {
    int x, y, width, height;
    bool operator==(const PixelRect&) const = default;
};

// Each of position and size is converted on its own, rounded as MulDiv rounds
// (half away from zero).
PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units);

// The smallest vertical unit, from unitY up, that gives a control cy dialog
// units high at least lineHeight pixels. A control of no height keeps unitY.
int FitVerticalUnitToLine(int unitY, int cy, int lineHeight);

}  // namespace nimla::presentation
