#include "win32/LayoutScaler.h"

namespace nimla::win32 {

namespace {

SIZE ClientSize(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// The height of a line in the font the control's own drawing context starts
// with, its class's default, not the font the dialog gave it.
int ClassTextHeight(HWND control)
{
    HDC dc = GetDC(control);
    if (dc == nullptr)
        return 0;
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

}  // namespace

LayoutScaler::~LayoutScaler()
{
    // The window and its controls are gone before the view that holds us.
    if (font_ != nullptr)
        DeleteObject(font_);
}

// Made once, at the first control a pass reaches, from the settings in tenths
// of a point for the screen; size 0 (a FONTSIZE that is no number) leaves the
// height to the font system.
HFONT LayoutScaler::DialogFont()
{
    if (fontCreated_)
        return font_;
    fontCreated_ = true;
    HDC screen = GetDC(nullptr);
    const int pixelsPerInch = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    const int height = -MulDiv(fontSettings_.PointSize(), pixelsPerInch, 720);
    font_ = CreateFontA(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, fontSettings_.FaceName());
    return font_;
}

void LayoutScaler::Initialise(HWND dialog)
{
    carries_.Reset();
    dialog_ = dialog;
    reference_ = ClientSize(dialog);
}

bool LayoutScaler::Rescale()
{
    if (dialog_ == nullptr)
        return false;
    const SIZE now = ClientSize(dialog_);
    if (!presentation::RatiosBetween(reference_.cx, reference_.cy, now.cx, now.cy, ratios_))
        return true;
    slot_ = 0;
    EnumChildWindows(dialog_, &LayoutScaler::ScaleChild, reinterpret_cast<LPARAM>(this));
    InvalidateRect(dialog_, nullptr, TRUE);
    reference_ = now;
    return true;
}

BOOL CALLBACK LayoutScaler::ScaleChild(HWND child, LPARAM self)
{
    auto& scaler = *reinterpret_cast<LayoutScaler*>(self);
    // The walk reaches grandchildren too (an edit's own parts): only the
    // dialog's own controls take a slot, in sibling order. Shown by their own
    // style: the first pass runs before the dialog itself shows.
    if (GetParent(child) != scaler.dialog_ || (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) == 0)
        return TRUE;
    char className[100] = {};
    GetClassNameA(child, className, sizeof className);
    const std::int32_t kind = presentation::ClassifyWindowClass(className);
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, scaler.dialog_, reinterpret_cast<POINT*>(&r), 2);
    const presentation::ControlRect to = scaler.carries_.ScaleControl(
        scaler.slot_, {r.left, r.top, r.right, r.bottom}, scaler.ratios_, kind, [child] { return ClassTextHeight(child); });
    if (HFONT font = scaler.DialogFont())
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // No repaint of its own: the whole window is repainted after the pass.
    MoveWindow(child, to.left, to.top, to.right - to.left, to.bottom - to.top, FALSE);
    ++scaler.slot_;
    return TRUE;
}

}  // namespace nimla::win32
