#include "win32/Background.h"

#include "presentation/BackgroundPlacement.h"

namespace nimla::win32 {

Background::~Background()
{
    if (bitmap_ != nullptr)
        DeleteObject(bitmap_);
}

void Background::Load(HINSTANCE instance, int bitmapId)
{
    if (bitmap_ == nullptr)
        bitmap_ = static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, 0));
}

bool Background::PaintWindow(HWND window, HDC dc) const
{
    RECT client{};
    GetClientRect(window, &client);
    return PaintTiles(dc, client.right, client.bottom, 0, 0, client.right, client.bottom);
}

bool Background::PaintUnder(HWND window, HWND child, HDC dc) const
{
    RECT client{};
    GetClientRect(window, &client);
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
    // The child's client area, not its frame: an etched or bordered control
    // draws inside its edge.
    POINT inside{0, 0};
    ClientToScreen(child, &inside);
    ScreenToClient(window, &inside);
    return PaintTiles(dc, client.right, client.bottom, inside.x, inside.y, r.right - r.left, r.bottom - r.top);
}

// The tiles of the whole client area, drawn only where they meet the part
// (originX, originY, width, height), shifted so that point lands at dc's 0,0.
bool Background::PaintTiles(HDC dc, int clientWidth, int clientHeight, int originX, int originY, int width,
                            int height) const
{
    if (bitmap_ == nullptr)
        return false;
    BITMAP bm{};
    GetObjectA(bitmap_, sizeof bm, &bm);
    const presentation::TileGrid grid = presentation::TileBackground(bm.bmWidth, bm.bmHeight, clientWidth, clientHeight);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    for (int row = 0; row < grid.rows; ++row) {
        const int y = row * bm.bmHeight;
        if (y + bm.bmHeight <= originY || y >= originY + height)
            continue;
        for (int column = 0; column < grid.columns; ++column) {
            const int x = column * bm.bmWidth;
            if (x + bm.bmWidth <= originX || x >= originX + width)
                continue;
            BitBlt(dc, x - originX, y - originY, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
        }
    }
    SelectObject(source, old);
    DeleteDC(source);
    return true;
}

}  // namespace nimla::win32
