#pragma once
#include <windows.h>

#include <string>

#include "win32/Background.h"

namespace nimla::win32 {

// One button of the window drawn by us (owner-drawn): the icon pair (the
// hover icon while the pointer is over the button, the normal one
// otherwise), the background and caption colours under the mouse, drawn
// over the window's background or its own colour, with or without a border,
// greyed when disabled, a focus mark, and its tooltip in the window's one
// tooltip control. The look's numbers are the shared arithmetic's.
class IconButton {
public:
    IconButton() = default;
    IconButton(const IconButton&) = delete;
    IconButton& operator=(const IconButton&) = delete;
    ~IconButton();

    // Makes the button owner-drawn and follows the pointer over it.
    bool Attach(HWND button, HINSTANCE instance, const Background* background, HWND tooltips);

    // Icon resources by number; 0 shows none. A pair already shown costs nothing.
    void SetIcons(int hoverIcon, int normalIcon);
    void SetCaption(const char* gbkCaption);
    void SetActiveBackgroundOffset(int offset);
    void SetActiveForegroundColour(COLORREF colour);
    void SetTooltipText(const char* gbkText, bool activate);
    void DrawTransparent(bool transparent);
    void DrawBorder(bool border);

    // The window's WM_DRAWITEM for this button.
    void Draw(const DRAWITEMSTRUCT& item) const;
    HWND Handle() const { return button_; }

private:
    static LRESULT CALLBACK Proc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    void Repaint() const;
    void DrawFace(HDC dc, int width, int height, UINT state) const;

    HWND button_ = nullptr;
    HINSTANCE instance_ = nullptr;
    const Background* background_ = nullptr;
    HWND tooltips_ = nullptr;
    int hoverId_ = 0, normalId_ = 0;
    HICON hoverIcon_ = nullptr, normalIcon_ = nullptr;
    COLORREF activeBackground_ = 0, inactiveBackground_ = 0;
    COLORREF activeForeground_ = 0;
    std::string tooltip_;
    bool tooltipAdded_ = false;
    bool hovered_ = false;
    bool transparent_ = false;
    bool border_ = true;
};

}  // namespace nimla::win32
