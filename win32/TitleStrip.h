#pragma once
#include <windows.h>

namespace nimla::win32 {

// The title strip: the window's static 1020 drawn by us over the shared
// arithmetic. Before it is dressed, bands from white to black under relief
// text; dressed, the tiled background bitmap under flat blue text. The text
// is the static's own (SetWindowTextA), fitted to the strip in "幼圆".
class TitleStrip {
public:
    // Takes over the static's drawing; false when there is no such control.
    bool Attach(HWND control);
    void Dress(HBITMAP background);  // not owned: the window's bitmap

private:
    static LRESULT CALLBACK Proc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND control, HDC dc);
    void DrawText(HDC dc, int width, int height);

    HWND control_ = nullptr;
    WNDPROC previous_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    bool relief_ = true;
    COLORREF textColour_ = RGB(0, 0, 255);
};

}  // namespace nimla::win32
