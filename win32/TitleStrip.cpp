/*
 * Takes over the drawing of an existing control by putting its own window procedure in front of
 * the control's. Attach leaves the object's address in a window property; Proc reads it back on
 * each message, answers the painting itself and hands most other messages to the procedure it
 * replaced. A paint builds background and text off screen, choosing the font afresh from the
 * control's current text and size. The object must stay at its address until WM_NCDESTROY has
 * undone the link.
 */
#include "win32/TitleStrip.h"

#include <string>

#include "presentation/TitleStrip.h"
#include "win32/Offscreen.h"

namespace nimla::win32 {

namespace {

constexpr char kStripProperty[] = "NimlaTitleStrip";
constexpr char kFace[] = "幼圆";

COLORREF ToColourRef(std::uint32_t colour)
{
    // The shared arithmetic holds colours as COLORREF does: red in the low byte.
    return static_cast<COLORREF>(colour);
}

int SystemColourOf(presentation::ReliefColour colour)
{
    switch (colour) {
    case presentation::ReliefColour::DarkShadow: return COLOR_3DDKSHADOW;
    case presentation::ReliefColour::Highlight: return COLOR_3DHILIGHT;
    case presentation::ReliefColour::Shadow: return COLOR_3DSHADOW;
    case presentation::ReliefColour::Light: return COLOR_3DLIGHT;
    }
    return COLOR_3DFACE;
}

HFONT StripFont(int height)
{
    // A negative height asks for the height of the characters without internal leading; a positive
    // one would mean the whole cell.
    return CreateFontA(-height, 0, 0, 0, FW_BLACK, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, kFace);
}

// The width is this text's, the height the font's, so texts with and without descenders centre
// alike. The old font goes back in so the caller can delete the one measured.
SIZE Measure(HDC dc, HFONT font, const std::string& text)
{
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    return size;
}

}  // namespace

bool TitleStrip::Attach(HWND control)
{
    if (control == nullptr)
        return false;
    control_ = control;
    // Set before the procedure is swapped: Proc finds its object through this property and without
    // it passes messages to DefWindowProcA.
    SetPropA(control, kStripProperty, this);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TitleStrip::Proc)));
    InvalidateRect(control, nullptr, TRUE);
    return true;
}

void TitleStrip::Dress(HBITMAP background)
{
    bitmap_ = background;
    relief_ = false;
    textColour_ = ToColourRef(presentation::kTitleStripTextColour);
    if (control_ != nullptr)
        InvalidateRect(control_, nullptr, TRUE);
}

LRESULT CALLBACK TitleStrip::Proc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* strip = static_cast<TitleStrip*>(GetPropA(control, kStripProperty));
    if (strip == nullptr)
        return DefWindowProcA(control, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(control, &ps);
        strip->Paint(control, dc);
        EndPaint(control, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        // The static stores the text first; then the whole strip is repainted, since a new text
        // can change the fitted font size.
        const LRESULT result = CallWindowProcA(strip->previous_, control, message, wParam, lParam);
        InvalidateRect(control, nullptr, TRUE);
        return result;
    }
    case WM_NCDESTROY: {
        // The link is undone before this last message is passed on, and control_ becomes null so
        // that a later Dress touches no dead handle.
        WNDPROC previous = strip->previous_;
        RemovePropA(control, kStripProperty);
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        strip->control_ = nullptr;
        return CallWindowProcA(previous, control, message, wParam, lParam);
    }
    default:
        return CallWindowProcA(strip->previous_, control, message, wParam, lParam);
    }
}

void TitleStrip::Paint(HWND control, HDC dc)
{
    RECT client{};
    GetClientRect(control, &client);
    const int width = client.right, height = client.bottom;
    PaintOffscreen(dc, 0, 0, width, height, [&](HDC memory) {
        FillRect(memory, &client, GetSysColorBrush(COLOR_3DFACE));
        if (bitmap_ != nullptr) {
            // Deleting a pattern brush leaves its bitmap alone, so the window's bitmap survives
            // each paint.
            HBRUSH tiles = CreatePatternBrush(bitmap_);
            FillRect(memory, &client, tiles);
            DeleteObject(tiles);
        } else {
            const presentation::GradientBands bands(width, presentation::kTitleStripGradientStart,
                                                    presentation::kTitleStripGradientEnd);
            for (int i = 0; i < bands.Count(); ++i) {
                const presentation::GradientBands::Band band = bands[i];
                HBRUSH brush = CreateSolidBrush(ToColourRef(band.colour));
                const RECT r{band.left, 0, band.right, height + 1};
                FillRect(memory, &r, brush);
                DeleteObject(brush);
            }
        }
        DrawText(memory, width, height);
    });
}

void TitleStrip::DrawText(HDC dc, int width, int height)
{
    char buffer[512] = {};
    GetWindowTextA(control_, buffer, sizeof buffer);
    const std::string text = buffer;
    if (text.empty())
        return;
    int firstHeight = presentation::kTitleStripDefaultTextHeight;
    if (HFONT own = reinterpret_cast<HFONT>(SendMessageA(control_, WM_GETFONT, 0, 0))) {
        LOGFONTA lf{};
        // Font heights come in both signs: -16 and 16 both start the fit at 16. A static on the
        // system font answers null and keeps the default.
        if (GetObjectA(own, sizeof lf, &lf) != 0 && lf.lfHeight != 0)
            firstHeight = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    }
    HFONT first = StripFont(firstHeight);
    const SIZE measured = Measure(dc, first, text);
    DeleteObject(first);
    const int second = presentation::FitTextHeight(firstHeight, width, height, measured.cx, measured.cy);
    // Too small for the margin: the background alone shows.
    if (second <= 0)
        return;
    // Measured again at the final size, since glyph widths do not grow strictly in proportion to
    // the height.
    HFONT font = StripFont(second);
    const SIZE fitted = Measure(dc, font, text);
    presentation::TextOrigin origin = presentation::CentreText(width, height, fitted.cx, fitted.cy);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    auto draw = [&](COLORREF colour, int dx, int dy) {
        SetTextColor(dc, colour);
        TextOutA(dc, origin.x + dx, origin.y + dy, text.c_str(), static_cast<int>(text.size()));
    };
    if (relief_) {
        // draw holds origin by reference, so this shift moves the relief layers and the text drawn
        // over them together.
        origin.x += presentation::kReliefShift;
        origin.y += presentation::kReliefShift;
        for (const presentation::ReliefLayer& layer : presentation::kReliefLayers)
            for (const auto& offset : layer.offsets)
                draw(GetSysColor(SystemColourOf(layer.colour)), offset[0], offset[1]);
    }
    draw(textColour_, 0, 0);
    // A font must leave the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace nimla::win32
