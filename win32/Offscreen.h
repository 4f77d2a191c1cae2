#pragma once
#include <windows.h>

namespace nimla::win32 {

// Drawn into an off-screen picture of width x height and put up on target at
// (x, y) at once: the controls that repaint often (the strip at every launch,
// the buttons at every press, the credits 25 times a second) never show
// half drawn.
template <class Draw>
void PaintOffscreen(HDC target, int x, int y, int width, int height, Draw draw)
{
    if (width <= 0 || height <= 0)
        return;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP picture = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldPicture = SelectObject(memory, picture);
    draw(memory);
    BitBlt(target, x, y, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldPicture);
    DeleteObject(picture);
    DeleteDC(memory);
}

// One colour laid over what a drawing context holds, at a given alpha.
class ColourWash {
public:
    ColourWash(HDC like, COLORREF colour)
        : pixelDc_(CreateCompatibleDC(like)), pixel_(CreateCompatibleBitmap(like, 1, 1)),
          old_(SelectObject(pixelDc_, pixel_))
    {
        SetPixel(pixelDc_, 0, 0, colour);
    }
    ColourWash(const ColourWash&) = delete;
    ColourWash& operator=(const ColourWash&) = delete;
    ~ColourWash()
    {
        SelectObject(pixelDc_, old_);
        DeleteObject(pixel_);
        DeleteDC(pixelDc_);
    }

    // alpha 0 (nothing) to 255 (the colour alone).
    void Over(HDC dc, const RECT& r, int alpha) const
    {
        if (alpha <= 0)
            return;
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha > 255 ? 255 : alpha), 0};
        AlphaBlend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, pixelDc_, 0, 0, 1, 1, blend);
    }

private:
    HDC pixelDc_;
    HBITMAP pixel_;
    HGDIOBJ old_;
};

}  // namespace nimla::win32
