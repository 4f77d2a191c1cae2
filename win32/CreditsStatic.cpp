/*
 * Turns an existing window control into a scrolling text display by subclassing it. Attach comes
 * first: it stores the handle and hands this object's address to Proc, so the object must not move
 * while attached. From then on WM_TIMER leads to Step, which advances the offset and invalidates
 * the control, and WM_PAINT leads through Paint to DrawContent in an off-screen context. Either
 * side may end first: the destructor detaches from a living control, and WM_NCDESTROY clears the
 * handle when the window goes before the object.
 */
#include "win32/CreditsStatic.h"

#include <commctrl.h>

#include "presentation/CreditsScroll.h"
#include "win32/Offscreen.h"

namespace nimla::win32 {

namespace {

// Windows identifies a subclass by procedure and identifier together, so removal has to pass the
// same pair as Attach.
constexpr UINT_PTR kSubclassId = 1;
// The window's control text colour.
constexpr COLORREF kTextColour = RGB(0, 0, 255);

}  // namespace

CreditsStatic::~CreditsStatic()
{
    // Without this the control would go on calling Proc with the address of a destroyed object.
    if (control_ != nullptr) {
        KillTimer(control_, presentation::kCreditsTimerIdentifier);
        RemoveWindowSubclass(control_, &CreditsStatic::Proc, kSubclassId);
    }
}

bool CreditsStatic::Attach(HWND control, const Background* background)
{
    if (control == nullptr)
        return false;
    control_ = control;
    // Only the pointer is kept, so the Background has to outlive its use here. Null is accepted:
    // transparent drawing then falls back to the system face colour.
    background_ = background;
    intervals_[Slow] = presentation::kCreditsSlowInterval;
    intervals_[Middle] = presentation::kCreditsMiddleInterval;
    intervals_[Fast] = presentation::kCreditsFastInterval;
    backgroundColour_ = GetSysColor(COLOR_3DFACE);
    lines_ = presentation::SplitCreditLines("", '\n');
    SetWindowSubclass(control, &CreditsStatic::Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    return true;
}

void CreditsStatic::SetCredits(const char* gbkText, char lineDelimiter)
{
    lines_ = presentation::SplitCreditLines(gbkText != nullptr ? gbkText : "", lineDelimiter);
    offset_ = 0;
    Repaint();
}

void CreditsStatic::SetSpeed(Speed selection, int intervalMs)
{
    if (selection < Slow || selection > Fast)
        return;
    if (intervalMs > 0)
        intervals_[selection] = intervalMs;
    speed_ = selection;
    // Starting again puts the new interval into effect now; a stopped control picks it up at its
    // next start.
    if (scrolling_)
        StartScrolling();
}

void CreditsStatic::SetBackgroundColour(COLORREF colour)
{
    backgroundColour_ = colour;
    Repaint();
}

void CreditsStatic::SetTransparent(bool transparent)
{
    transparent_ = transparent;
    Repaint();
}

void CreditsStatic::SetGradient(int mode)
{
    gradient_ = mode;
    Repaint();
}

// scrolling_ records whether SetTimer succeeded, so after a failure SetSpeed does not try to
// restart the timer.
void CreditsStatic::StartScrolling()
{
    if (control_ == nullptr)
        return;
    // The same identifier again replaces the running timer.
    scrolling_ = SetTimer(control_, presentation::kCreditsTimerIdentifier, static_cast<UINT>(intervals_[speed_]),
                          nullptr) != 0;
}

void CreditsStatic::StopScrolling()
{
    if (control_ != nullptr)
        KillTimer(control_, presentation::kCreditsTimerIdentifier);
    scrolling_ = false;
}

void CreditsStatic::Repaint() const
{
    if (control_ != nullptr)
        InvalidateRect(control_, nullptr, FALSE);
}

int CreditsStatic::LineHeight(HDC dc) const
{
    // A null answer means the control uses the system font; the context's current font is measured
    // then.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control_, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    if (old != nullptr)
        SelectObject(dc, old);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

void CreditsStatic::Step()
{
    RECT client{};
    GetClientRect(control_, &client);
    HDC dc = GetDC(control_);
    // A context from GetDC does not carry the control's font. LineHeight selects it, so the period
    // rests on the same line height that DrawContent uses.
    const int lineHeight = dc != nullptr ? LineHeight(dc) : 0;
    if (dc != nullptr)
        ReleaseDC(control_, dc);
    offset_ = presentation::NextCreditsOffset(
        offset_, presentation::CreditsPeriod(client.bottom, lineHeight, static_cast<int>(lines_.size())));
    Repaint();
}

LRESULT CALLBACK CreditsStatic::Proc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR self)
{
    auto& credits = *reinterpret_cast<CreditsStatic*>(self);
    switch (message) {
    case WM_TIMER:
        // Timers with other identifiers go on to the default handling.
        if (wParam == presentation::kCreditsTimerIdentifier) {
            credits.Step();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
        HDC dc = BeginPaint(control, &ps);
        credits.Paint(dc);
        EndPaint(control, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        // This is the window's last message. With control_ cleared, later calls to the setters,
        // StartScrolling and the destructor leave the dead handle alone.
        KillTimer(control, presentation::kCreditsTimerIdentifier);
        RemoveWindowSubclass(control, &CreditsStatic::Proc, kSubclassId);
        credits.control_ = nullptr;
        credits.scrolling_ = false;
        break;
    default:
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

void CreditsStatic::Paint(HDC dc) const
{
    RECT client{};
    GetClientRect(control_, &client);
    PaintOffscreen(dc, 0, 0, client.right, client.bottom,
                   [&](HDC memory) { DrawContent(memory, client.right, client.bottom); });
}

void CreditsStatic::DrawContent(HDC dc, int width, int height) const
{
    const RECT area{0, 0, width, height};
    // The last test does the painting itself: PaintUnder draws the tiles and returns false only
    // when there is no bitmap. The solid fill therefore serves an opaque control, a missing
    // Background and a missing bitmap.
    if (!transparent_ || background_ == nullptr || !background_->PaintUnder(GetParent(control_), control_, dc)) {
        HBRUSH fill = CreateSolidBrush(transparent_ ? GetSysColor(COLOR_3DFACE) : backgroundColour_);
        FillRect(dc, &area, fill);
        // A brush is made on each such paint, so it has to be freed here or every tick would leak
        // one.
        DeleteObject(fill);
    }

    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control_, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColour);
    const int lineHeight = LineHeight(dc);
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const int y = presentation::CreditLineTop(height, offset_, lineHeight, i);
        // An empty line draws nothing but keeps its place, because y follows from the index.
        if (!presentation::CreditLineShows(y, lineHeight, height) || lines_[i].empty())
            continue;
        RECT line{0, y, width, y + lineHeight};
        // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand as
        // text instead of an underline mark.
        DrawTextA(dc, lines_[i].c_str(), static_cast<int>(lines_[i].size()), &line,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);

    if (gradient_ == presentation::kCreditsGradientEdges) {
        const int band = presentation::CreditsFadeBand(height);
        const ColourWash wash(dc, backgroundColour_);
        // Works inward from both edges at once: with a height of 100, d = 0 washes rows 0 and 99,
        // and d = 1 rows 1 and 98. A band of 0 washes nothing.
        for (int d = 0; d < band; ++d) {
            const int alpha = presentation::CreditsFadeAlpha(d, band);
            wash.Over(dc, {0, d, width, d + 1}, alpha);
            wash.Over(dc, {0, height - 1 - d, width, height - d}, alpha);
        }
    }
    // The template's etched frame round the host area, over everything.
    RECT edge = area;
    // DrawEdge takes a rectangle it may change, hence the copy of the constant area.
    DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
}

}  // namespace nimla::win32
