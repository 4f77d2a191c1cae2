/*
 * Turns an ordinary push button into one painted here. Attach makes it owner-drawn and subclasses
 * it; after that the setters and the subclass procedure only change fields or window text and call
 * Repaint. The invalidated button makes the system send its parent WM_DRAWITEM, from which Draw
 * renders the whole face off screen. Attach comes first, because it resets the colours and
 * supplies the module from which icons are loaded.
 */
#include "win32/IconButton.h"

#include <commctrl.h>

#include "presentation/IconButtonLook.h"
#include "win32/Offscreen.h"

namespace nimla::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 1;
// The window gives every control's text this colour (its control colour
// rule); a button's caption takes it when not under the mouse.
constexpr COLORREF kControlTextColour = RGB(0, 0, 255);

// Null, from id 0 or from a failed load, makes DrawFace leave the icon out.
HICON LoadButtonIcon(HINSTANCE instance, int id)
{
    if (id == 0)
        return nullptr;
    // Shared: the system keeps one copy per resource and frees it with the
    // program, however often the sweep hands the same pair again.
    return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, presentation::kButtonIconSize,
                                         presentation::kButtonIconSize, LR_SHARED));
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Every other pixel, as the system's focus rectangle, but in the button's own
// colour: a borderless, transparent button still shows which one Space presses.
void DottedFrame(HDC dc, const RECT& r, COLORREF colour)
{
    // Right and bottom are exclusive, hence the -1. With left 3 and right 8 the dots fall at x =
    // 3, 5 and 7.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, colour);
        SetPixel(dc, x, r.bottom - 1, colour);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, colour);
        SetPixel(dc, r.right - 1, y, colour);
    }
}

}  // namespace

IconButton::~IconButton()
{
    // WM_NCDESTROY clears button_, so a window that died first is not touched here.
    if (button_ != nullptr)
        RemoveWindowSubclass(button_, &IconButton::Proc, kSubclassId);
}

bool IconButton::Attach(HWND button, HINSTANCE instance, const Background* background, HWND tooltips)
{
    if (button == nullptr)
        return false;
    button_ = button;
    instance_ = instance;
    background_ = background;
    tooltips_ = tooltips;
    // Hover and resting backgrounds start equal, so the mouse changes nothing until an offset is
    // set.
    inactiveBackground_ = GetSysColor(COLOR_BTNFACE);
    activeBackground_ = inactiveBackground_;
    activeForeground_ = GetSysColor(COLOR_BTNTEXT);
    const LONG_PTR style = GetWindowLongPtrA(button, GWL_STYLE);
    // The button type is a number in the low bits, not a set of flags: the old one is cleared
    // first, or group box 7 combined with owner-draw 11 would give 15.
    SetWindowLongPtrA(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    // The subclass keeps this object's address, so the object must stay where it is while the
    // button is subclassed.
    SetWindowSubclass(button, &IconButton::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    Repaint();
    return true;
}

void IconButton::SetIcons(int hoverIcon, int normalIcon)
{
    if (hoverIcon == hoverId_ && normalIcon == normalId_)
        return;
    hoverId_ = hoverIcon;
    normalId_ = normalIcon;
    hoverIcon_ = LoadButtonIcon(instance_, hoverIcon);
    normalIcon_ = LoadButtonIcon(instance_, normalIcon);
    Repaint();
}

void IconButton::SetCaption(const char* gbkCaption)
{
    // The window itself holds the caption and DrawFace reads it back, so text set before Attach is
    // lost.
    if (button_ != nullptr)
        SetWindowTextA(button_, gbkCaption != nullptr ? gbkCaption : "");
    Repaint();
}

void IconButton::SetActiveBackgroundOffset(int offset)
{
    // Shifts the current hover colour, not the resting one, so repeated calls add up.
    activeBackground_ = static_cast<COLORREF>(presentation::ShiftColour(activeBackground_, offset));
    Repaint();
}

void IconButton::SetActiveForegroundColour(COLORREF colour)
{
    activeForeground_ = colour;
    Repaint();
}

void IconButton::SetTooltipText(const char* gbkText, bool activate)
{
    tooltip_ = gbkText != nullptr ? gbkText : "";
    if (tooltips_ == nullptr || button_ == nullptr)
        return;
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // Parent and button handle together identify the tool; add, update and delete must all pass
    // the same pair.
    tool.hwnd = GetParent(button_);
    tool.uId = reinterpret_cast<UINT_PTR>(button_);
    tool.lpszText = const_cast<char*>(tooltip_.c_str());
    if (!activate) {
        if (tooltipAdded_)
            SendMessageA(tooltips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        tooltipAdded_ = false;
        return;
    }
    // The control copies the text; adding the tool twice would show two tips.
    SendMessageA(tooltips_, tooltipAdded_ ? TTM_UPDATETIPTEXTA : TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    tooltipAdded_ = true;
}

void IconButton::DrawTransparent(bool transparent)
{
    transparent_ = transparent;
    Repaint();
}

void IconButton::DrawBorder(bool border)
{
    border_ = border;
    Repaint();
}

void IconButton::Repaint() const
{
    // No erase is asked for, since the next drawing replaces the old picture whole.
    if (button_ != nullptr)
        InvalidateRect(button_, nullptr, FALSE);
}

LRESULT CALLBACK IconButton::Proc(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto& b = *reinterpret_cast<IconButton*>(self);
    switch (message) {
    case WM_MOUSEMOVE:
        // A leave request is good for one leave only, so it is made anew at each entry; the flag
        // keeps further moves from asking again or repainting.
        if (!b.hovered_) {
            b.hovered_ = true;
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
            TrackMouseEvent(&track);
            b.Repaint();
        }
        break;
    case WM_MOUSELEAVE:
        b.hovered_ = false;
        b.Repaint();
        break;
    case WM_ENABLE:
        // A button disabled under the pointer gets no leave: it forgets the
        // hover here, or it would light up again when enabled.
        if (!wParam)
            b.hovered_ = false;
        b.Repaint();
        break;
    case WM_ERASEBKGND:
        return 1;  // the drawing covers every pixel
    case WM_NCDESTROY:
        // The handle is forgotten with the window, which turns later Repaint and SetCaption calls
        // into no-ops on it.
        RemoveWindowSubclass(button, &IconButton::Proc, kSubclassId);
        b.button_ = nullptr;
        break;
    default:
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

void IconButton::Draw(const DRAWITEMSTRUCT& item) const
{
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    // DrawFace works from (0, 0) whatever the item's origin; the copy to the screen puts the face
    // in place.
    PaintOffscreen(item.hDC, item.rcItem.left, item.rcItem.top, width, height,
                   [&](HDC memory) { DrawFace(memory, width, height, item.itemState); });
}

void IconButton::DrawFace(HDC dc, int width, int height, UINT state) const
{
    // Both the drawing request and the window must say enabled; a disabled button never counts as
    // active, even under the pointer.
    const bool enabled = (state & ODS_DISABLED) == 0 && IsWindowEnabled(button_);
    const bool pressed = (state & ODS_SELECTED) != 0;
    const bool active = hovered_ && enabled;
    const RECT area{0, 0, width, height};

    // Layers go from back to front: background, border, icon, focus mark, caption. If nothing can
    // be painted from underneath, the plain face colour fills in, so the off-screen bitmap's
    // undefined content never shows.
    if (transparent_) {
        if (background_ == nullptr || !background_->PaintUnder(GetParent(button_), button_, dc))
            FillRect(dc, &area, GetSysColorBrush(COLOR_3DFACE));
        if (active)
            ColourWash(dc, activeBackground_).Over(dc, area, presentation::kHoverWashAlpha);
    } else {
        FillSolid(dc, area, active ? activeBackground_ : inactiveBackground_);
    }
    if (border_) {
        RECT edge = area;
        DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }

    // Without a hover icon the normal one stays under the mouse too.
    HICON icon = active && hoverIcon_ != nullptr ? hoverIcon_ : normalIcon_;
    const presentation::ButtonParts parts = presentation::LayOutButton(width, height, icon != nullptr, pressed);
    if (icon != nullptr && parts.iconSide > 0) {
        if (enabled)
            DrawIconEx(dc, parts.iconLeft, parts.iconTop, icon, parts.iconSide, parts.iconSide, 0, nullptr, DI_NORMAL);
        else
            DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, parts.iconLeft, parts.iconTop,
                       parts.iconSide, parts.iconSide, DST_ICON | DSS_DISABLED);
    }

    if (GetFocus() == button_ || (state & ODS_FOCUS) != 0) {
        const int inset = presentation::kFocusMarkInset;
        const RECT mark{inset, inset, width - inset, height - inset};
        // A button too small for the inset would give an empty or inverted frame, so the mark is
        // left out.
        if (mark.right - mark.left >= 2 && mark.bottom - mark.top >= 2)
            DottedFrame(dc, mark, activeForeground_);
    }

    char caption[256] = {};
    // At most 255 bytes are read; a longer caption is cut.
    const int length = GetWindowTextA(button_, caption, sizeof caption);
    if (length <= 0)
        return;
    // Disabled overrides both the hover and the resting colour.
    COLORREF pen = active ? activeForeground_ : kControlTextColour;
    if (!enabled)
        pen = static_cast<COLORREF>(presentation::kDisabledCaptionColour);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(button_, WM_GETFONT, 0, 0));
    // The font belongs to the button, so it is only borrowed and the previous one is selected
    // back.
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, pen);
    // Pressed, the box moves down one pixel at the same height: for height 24 it runs from 1 to 25
    // instead of 0 to 24, and the centred text follows.
    RECT box{parts.textLeft, pressed ? 1 : 0, parts.textRight, height + (pressed ? 1 : 0)};
    DrawTextA(dc, caption, length, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
}

}  // namespace nimla::win32
