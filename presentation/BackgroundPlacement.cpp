/*
 * Places a background bitmap by plain integer arithmetic, keeping nothing between calls.
 */
#include "presentation/BackgroundPlacement.h"

namespace nimla::presentation {

int NextBackgroundMode(int current, int requested)
{
    return requested == BackgroundTile || requested == BackgroundCentre || requested == BackgroundStretch ? requested
                                                                                                          : current;
}

TileGrid TileBackground(int w, int h, int W, int H)
{
    // A bitmap of no size would never step across the area.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {0, 0};
    // Rounding up lets a cut tile cover the remainder: w = 100 and W = 250 give 349 / 100 = 3
    // columns.
    return {(W + w - 1) / w, (H + h - 1) / h};
}

BitmapOrigin CentreBackground(int w, int h, int W, int H)
{
    return {w < W ? (W - w) / 2 : 0, h < H ? (H - h) / 2 : 0};
}

}  // namespace nimla::presentation
