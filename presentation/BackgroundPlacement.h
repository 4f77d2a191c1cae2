#pragma once
// Where the skinned dialog's background bitmap goes: tiled from the top-left
// corner (mode 0), centred (1) or stretched over the client area (2).

namespace nimla::presentation {

enum BackgroundMode { BackgroundTile = 0, BackgroundCentre = 1, BackgroundStretch = 2 };

// The mode after asking for requested: 0, 1 and 2 are taken, anything else
// leaves current as it was.
int NextBackgroundMode(int current, int requested);

// Tiles of a w x h bitmap over a W x H client area: columns x rows, drawn at
// (column * w, row * h), rows top to bottom and each row left to right; the
// last row and column are cut at the edge. None when either size is empty.
struct TileGrid {
    int columns;
    int rows;
    bool operator==(const TileGrid&) const = default;
};
TileGrid TileBackground(int w, int h, int W, int H);

// The centred bitmap's top-left corner: (W - w) / 2 where the bitmap is
// narrower, else 0; likewise in height (integer division).
struct BitmapOrigin {
    int x;
    int y;
    bool operator==(const BitmapOrigin&) const = default;
};
BitmapOrigin CentreBackground(int w, int h, int W, int H);

}  // namespace nimla::presentation
