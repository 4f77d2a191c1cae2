#include "presentation/DialogUnits.h"

#include <cstdint>
#include <limits>

#include "presentation/MulDiv.h"

namespace nimla::presentation {

PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units)
{
    return {MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4), MulDiv(cy, units.y, 8)};
}

int FitVerticalUnitToLine(int unitY, int cy, int lineHeight)
{
    if (cy <= 0)
        return unitY;
    // cy * y / 8 rounded half up reaches lineHeight from y = (8 * lineHeight - 4) / cy
    // on, rounded up; the steps after it only mend a start below zero.
    const std::int64_t least = 8 * static_cast<std::int64_t>(lineHeight) - 4;
    const std::int64_t need = least > 0 ? (least + cy - 1) / cy : unitY;
    std::int64_t y = need > unitY ? need : unitY;
    while (y < std::numeric_limits<int>::max()) {
        const int pixels = MulDiv(cy, static_cast<int>(y), 8);
        // -1 from a positive product: beyond 32 bits, no unit can do better.
        if (pixels >= lineHeight || (pixels == -1 && y > 0))
            break;
        ++y;
    }
    return static_cast<int>(y < std::numeric_limits<int>::max() ? y : std::numeric_limits<int>::max());
}

}  // namespace nimla::presentation
