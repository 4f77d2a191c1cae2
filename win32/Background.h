#pragma once
#include <windows.h>

namespace nimla::win32 {

// The window's skinned background, bitmap 159 tiled from the client area's
// top-left corner. Controls that draw transparently paint the part of it that
// lies under them into their own drawing context, so the tiles meet exactly.
class Background {
public:
    Background() = default;
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    ~Background();

    void Load(HINSTANCE instance, int bitmapId);
    HBITMAP Bitmap() const { return bitmap_; }

    // The whole client area of window into dc; false without a bitmap.
    bool PaintWindow(HWND window, HDC dc) const;
    // What lies under child (a control of window) into dc, whose origin is
    // the child's client top-left corner.
    bool PaintUnder(HWND window, HWND child, HDC dc) const;

private:
    bool PaintTiles(HDC dc, int clientWidth, int clientHeight, int originX, int originY, int width, int height) const;

    HBITMAP bitmap_ = nullptr;
};

}  // namespace nimla::win32
