// Drives a running Win32 window from outside, as an operator (or another
// program of the line) would: finds it by title, reads its controls, presses
// buttons, answers message boxes, posts messages and photographs it. One
// command per run, so a test script can walk a window step by step; every
// wait polls against a deadline.
//
// Texts go out as the window holds them (GBK); titles and captions given on
// the command line arrive in the ANSI code page (936) as well.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/DialogTemplate.h"
#include "presentation/BackgroundPlacement.h"
#include "presentation/TitleStrip.h"
#include "resources/IconTable.h"
#include "win32/TemplateStyles.h"

namespace {

using namespace nimla;

// The waiting loops look first and sleep afterwards, so a wait can overrun its deadline by about
// one such pause.
constexpr DWORD kPollMs = 50;
// Applies to each message sent, not to a whole command: a command that reads many controls of a
// stuck window can take this long for every one of them.
constexpr UINT kReplyTimeoutMs = 2000;

// Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, but "010" is octal and
// gives 8. Text that is no number gives 0.
long Number(const char* text) { return std::strtol(text, nullptr, 0); }

// A null class or title matches any. A window that exists but is not shown counts as not found,
// which is what lets the callers treat a result as something an operator could see.
HWND FindVisibleWindow(const char* windowClass, const char* title)
{
    HWND window = FindWindowA(windowClass, title);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// Looks before it checks the clock, so a timeout of 0 still gets one look. The unsigned
// subtraction stays correct when GetTickCount wraps round to 0 between start and now.
HWND WaitWindow(const char* windowClass, const char* title, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = FindVisibleWindow(windowClass, title))
            return window;
        if (GetTickCount() - start >= timeoutMs)
            return nullptr;
        Sleep(kPollMs);
    }
}

// Looks once and does not wait; a script has to run wait-window first when the window may still be
// on its way.
HWND NeedWindow(const char* title)
{
    HWND window = FindVisibleWindow(nullptr, title);
    if (window == nullptr)
        std::fprintf(stderr, "driver: no window titled \"%s\"\n", title);
    return window;
}

// WM_GETTEXT, with a deadline: a window busy in a call of its own must not
// hang the driver.
std::string WindowText(HWND window)
{
    char text[1024] = {};
    DWORD_PTR copied = 0;
    // A timeout or failure gives an empty string, so callers cannot tell it from a control whose
    // text is empty.
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             kReplyTimeoutMs, &copied))
        return std::string();
    // The count is the target window's own answer and is not trusted beyond the buffer: a reply of
    // 1024 or more is cut to 1023 characters.
    return std::string(text, copied < sizeof text ? copied : sizeof text - 1);
}

// Returns an empty name when the window has gone in the meantime, because the buffer starts
// zeroed.
std::string ClassName(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Carries the parent in and the matches out through the callback's single LPARAM. It lives on the
// caller's stack, which works because EnumChildWindows returns after the last callback.
struct ChildWalk {
    HWND parent;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectChild(HWND child, LPARAM context)
{
    auto* walk = reinterpret_cast<ChildWalk*>(context);
    // EnumChildWindows also visits the children of children; without this test they would be mixed
    // in and upset the position-by-position comparison in CheckTemplate.
    if (GetParent(child) == walk->parent)
        walk->found.push_back(child);
    return TRUE;
}

// The direct children, in creation order (a dialog adds each control at the
// bottom of the order).
std::vector<HWND> Children(HWND parent)
{
    ChildWalk walk{parent, {}};
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&walk));
    return walk.found;
}

// In the parent's client pixels.
RECT ClientRect(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    // A RECT is laid out as two POINTs, so one call with a count of 2 converts both corners from
    // screen to client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// One line per control, fields parted by tabs. The text comes last, so a tab inside it does not
// shift the other fields.
int Controls(HWND window)
{
    for (HWND child : Children(window)) {
        const RECT r = ClientRect(child);
        std::printf("%d\t%s\t%d\t%d\t%ld\t%ld\t%ld\t%ld\t%s\n", GetDlgCtrlID(child), ClassName(child).c_str(),
                    IsWindowEnabled(child) ? 1 : 0, IsWindowVisible(child) ? 1 : 0, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, WindowText(child).c_str());
    }
    return 0;
}

HWND NeedControl(HWND window, int id)
{
    HWND control = GetDlgItem(window, id);
    if (control == nullptr)
        std::fprintf(stderr, "driver: the window has no control %d\n", id);
    return control;
}

// An operator cannot press what is greyed out or not shown.
int Click(HWND control)
{
    // A refused press returns 3, apart from the 1 for a message that could not be posted. A 0
    // means the press is in the control's queue, not that its handler has run, so a script still
    // has to wait for the effect.
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) {
        std::fprintf(stderr, "driver: control %d is %s\n", GetDlgCtrlID(control),
                     IsWindowVisible(control) ? "disabled" : "hidden");
        return 3;
    }
    // Posted: the press may open a modal loop (a message box, a component's
    // screen) that a sent message would wait on.
    return PostMessageA(control, BM_CLICK, 0, 0) ? 0 : 1;
}

// Where a real pointer would press the control, in screen pixels, for a
// click through the X server (xdotool) rather than a message.
int Centre(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    // Integer halves: a control from 100,40 to 181,63 gives 140 51.
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return 0;
}

BOOL CALLBACK CountTitled(HWND window, LPARAM state)
{
    // The names bind to the caller's pair by reference, so ++count is seen by CountWindows.
    auto& [title, count] = *reinterpret_cast<std::pair<const char*, int>*>(state);
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    // The comparison is exact and respects case, over at most the first 255 characters of the
    // title.
    if (std::strcmp(text, title) == 0)
        ++count;
    return TRUE;
}

// How many top-level windows carry the title, shown or not.
int CountWindows(const char* title)
{
    std::pair<const char*, int> state{title, 0};
    EnumWindows(CountTitled, reinterpret_cast<LPARAM>(&state));
    std::printf("%d\n", state.second);
    return 0;
}

// The window's own rectangle on the screen: left top width height.
int WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
}

// Needs the text to match byte for byte. When time runs out it reports the last text read, which
// shows the script what the control held instead.
int WaitText(HWND control, const char* expected, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    std::string text;
    for (;;) {
        text = WindowText(control);
        if (text == expected)
            return 0;
        if (GetTickCount() - start >= timeoutMs)
            break;
        Sleep(kPollMs);
    }
    std::fprintf(stderr, "driver: control %d reads \"%s\"\n", GetDlgCtrlID(control), text.c_str());
    return 1;
}

// A message box is a #32770 dialog titled by its caption: its texts are
// printed, then its button pressed.
int Answer(const char* caption, int button, DWORD timeoutMs)
{
    // The timeout covers the appearance of the box alone; reading its texts and pressing the
    // button come on top of it.
    HWND box = WaitWindow("#32770", caption, timeoutMs);
    if (box == nullptr) {
        std::fprintf(stderr, "driver: no message box \"%s\"\n", caption);
        return 1;
    }
    // Goes through the direct children in creation order and prints the statics. Those without
    // text, such as a box's icon, are skipped so that they leave no blank line.
    for (HWND child : Children(box))
        if (ClassName(child) == "Static") {
            const std::string text = WindowText(child);
            if (!text.empty())
                std::printf("%s\n", text.c_str());
        }
    HWND control = NeedControl(box, button);
    // Passes on Click's code, so a button that is there but disabled gives 3 while an absent one
    // gives 1.
    return control == nullptr ? 1 : Click(control);
}

// Writes the rows as they come, so the caller must supply 24-bit blue-green-red pixels, the bottom
// row first and each row padded to a multiple of 4 bytes. The positive height in the header
// declares that order.
bool WriteBmp(const char* path, int width, int height, const std::vector<unsigned char>& bottomUpRows)
{
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(bottomUpRows.size());
    file.bfType = 0x4D42;
    // The two headers take 14 + 40 = 54 bytes. A 10 x 2 picture has rows of 32 bytes, hence 64
    // bytes of pixels and a file of 118.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
                         std::fwrite(bottomUpRows.data(), 1, bottomUpRows.size(), out) == bottomUpRows.size();
    // fclose stands first so that it runs even after a failed write; it also reports a failure to
    // flush buffered data.
    return std::fclose(out) == 0 && written;
}

// What the screen shows inside the window's frame: the window is painted
// first, so a picture never catches it half drawn.
int Screenshot(HWND window, const char* path)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // A window without area has nothing to copy, and the bitmap below could not be made.
    if (width <= 0 || height <= 0)
        return 1;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    std::vector<unsigned char> rows;
    if (picture != nullptr) {
        HGDIOBJ old = SelectObject(memory, picture);
        // Copies from the screen and not from the window's own context, so another window lying on
        // top shows up in the picture.
        copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
        // GDI may hold drawing calls back in a batch; they must be finished before the bitmap's
        // memory is read directly.
        GdiFlush();
        // The bitmap has to leave the context before DeleteObject, which fails for one that is
        // still selected.
        SelectObject(memory, old);
        // Rows of a 24-bit bitmap are rounded up to 4 bytes: width 10 gives 30 bytes of pixels and
        // (30 + 3) / 4 * 4 = 32 per row.
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
        const auto* first = static_cast<const unsigned char*>(bits);
        // The pixel memory belongs to the bitmap, so it is copied out before the bitmap is
        // deleted.
        rows.assign(first, first + stride * height);
        DeleteObject(picture);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied || !WriteBmp(path, width, height, rows)) {
        std::fprintf(stderr, "driver: no picture of the window written to %s\n", path);
        return 1;
    }
    std::printf("%d x %d\n", width, height);
    return 0;
}

// What the screen shows in a rectangle (screen pixels), row by row from the
// top, as COLORREF values (red in the low byte). The window is painted first.
struct Picture {
    int width = 0;
    int height = 0;
    // Empty when the capture or loading failed; callers test this before they use the picture.
    std::vector<COLORREF> pixels;
    // Makes no range check. Rows follow each other without padding: in a picture 10 wide, (3, 2)
    // is entry 23.
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A 32-bit picture of width x height, top row first.
BITMAPINFO TopDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for the top row first. At 32 bits a pixel the rows need no padding
    // either, so the buffer can be read as one run of width * height pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The rectangle is in screen pixels, while the window is what gets repainted first. The two are
// separate so that a control's area can be read after its whole top-level window has been drawn.
Picture CaptureScreen(HWND window, const RECT& r)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Picture picture;
    picture.width = r.right - r.left;
    picture.height = r.bottom - r.top;
    if (picture.width <= 0 || picture.height <= 0)
        return picture;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = TopDown32(picture.width, picture.height);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib != nullptr) {
        HGDIOBJ old = SelectObject(memory, dib);
        if (BitBlt(memory, 0, 0, picture.width, picture.height, screen, r.left, r.top, SRCCOPY)) {
            GdiFlush();
            const auto* quads = static_cast<const RGBQUAD*>(bits);
            // Sized only after the copy succeeded, so a non-empty vector always holds a complete
            // picture.
            picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
            for (size_t i = 0; i < picture.pixels.size(); ++i)
                picture.pixels[i] = RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue);
        }
        SelectObject(memory, old);
        DeleteObject(dib);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // Brings the size back to 0 x 0 on failure, so that loops over width and height do not run
    // against an empty vector.
    if (picture.pixels.empty())
        picture.width = picture.height = 0;
    return picture;
}

RECT ScreenRectOf(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    return r;
}

// Bitmap 159 as the program's resources hold it: the driver carries the very
// same resources.
Picture BackgroundBitmap()
{
    Picture picture;
    // LR_CREATEDIBSECTION keeps the colours stored in the resource instead of converting them to
    // the screen's format.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr),
                                                     MAKEINTRESOURCEA(resources::kBackgroundBitmap), IMAGE_BITMAP, 0,
                                                     0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr)
        return picture;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    BITMAPINFO info = TopDown32(bm.bmWidth, bm.bmHeight);
    std::vector<RGBQUAD> quads(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    HDC screen = GetDC(nullptr);
    // Converts whatever depth the bitmap has to the same 32-bit, top-row-first layout that
    // CaptureScreen uses, so the two can be compared pixel by pixel.
    const int rows = GetDIBits(screen, bitmap, 0, bm.bmHeight, quads.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    // Fewer rows than asked for count as failure; a partly filled buffer would otherwise be
    // compared as if its remainder were black.
    if (rows != bm.bmHeight)
        return picture;
    picture.width = bm.bmWidth;
    picture.height = bm.bmHeight;
    for (const RGBQUAD& q : quads)
        picture.pixels.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    return picture;
}

COLORREF ParseColour(const char* text)
{
    // rrggbb, as an image tool prints it
    const unsigned long v = std::strtoul(text[0] == '#' ? text + 1 : text, nullptr, 16);
    // The text has red first while a COLORREF has red in the low byte: "#ff8000" is read as
    // 0xFF8000 and becomes RGB(255, 128, 0), stored as 0x0080FF.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// How many of the control's pixels on the screen are the colour.
int ColourCount(HWND control, const char* colour)
{
    // Repaints from the root window down, so that a parent's background showing through the
    // control is up to date too.
    const Picture picture = CaptureScreen(GetAncestor(control, GA_ROOT), ScreenRectOf(control));
    const COLORREF wanted = ParseColour(colour);
    int count = 0;
    for (COLORREF c : picture.pixels)
        count += c == wanted ? 1 : 0;
    std::printf("%d\n", count);
    // The exit code tells whether there was a picture, not whether the colour was found; a count
    // of 0 still exits with 0.
    return picture.pixels.empty() ? 1 : 0;
}

// Where the control's blue text lies on the screen (left top width height,
// in the control's pixels): every pixel clearly bluer than it is red or
// green, smoothed edges included. Nothing blue: 0 0 0 0.
int Ink(HWND control)
{
    const Picture picture = CaptureScreen(GetAncestor(control, GA_ROOT), ScreenRectOf(control));
    // The box starts inside out, so the first blue pixel sets all four sides, and a right side
    // still at -1 means that none was found.
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const COLORREF c = picture.At(x, y);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            // The blue lead over the stronger of red and green must be at least 60: (40, 40, 255)
            // leads by 215 and counts, (200, 200, 255) leads by 55 and does not.
            if (b - (r > g ? r : g) < 60)
                continue;
            left = x < left ? x : left;
            top = y < top ? y : top;
            right = x > right ? x : right;
            bottom = y > bottom ? y : bottom;
        }
    // Both ends of the box are inclusive, hence the + 1 below: columns 5 to 9 are a width of 5.
    if (right < 0)
        std::printf("0 0 0 0\n");
    else
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
    return picture.pixels.empty() ? 1 : 0;
}

// A fingerprint of what the screen shows of the control: two equal ones mean
// nothing there changed.
int Signature(HWND control)
{
    const Picture picture = CaptureScreen(GetAncestor(control, GA_ROOT), ScreenRectOf(control));
    unsigned long long hash = 1469598103934665603ull;
    // Each step multiplies what came before, so the result depends on the order of the pixels as
    // well as on their values, and text that merely moves changes it too.
    for (COLORREF c : picture.pixels)
        hash = (hash ^ c) * 1099511628211ull;
    std::printf("%016llx\n", hash);
    return picture.pixels.empty() ? 1 : 0;
}

// The window's background where no control lies: every sampled pixel must be
// the bitmap's pixel where the tiles from the client area's corner put it.
int CheckBackground(HWND window)
{
    const Picture bitmap = BackgroundBitmap();
    if (bitmap.pixels.empty()) {
        std::fprintf(stderr, "driver: no bitmap 159 in the driver's resources\n");
        return 1;
    }
    RECT client{};
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height, and
    // adding the corner turns it into screen pixels.
    const RECT onScreen{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    const Picture shown = CaptureScreen(window, onScreen);
    if (shown.pixels.empty())
        return 1;
    // A bare frame (an etched static without an id) draws its edge only: the
    // background shows inside it. Every other shown control covers its rectangle.
    std::vector<RECT> covered;
    for (HWND child : Children(window)) {
        if (!IsWindowVisible(child))
            continue;
        RECT r = ScreenRectOf(child);
        // Moves the control from screen to client pixels, the coordinates in which the captured
        // picture is indexed.
        OffsetRect(&r, -corner.x, -corner.y);
        // Ids are 16 bits wide, so -1 can come back as 65535; the cast to short makes it -1 again.
        const int id = static_cast<short>(GetDlgCtrlID(child));
        const bool bareFrame = id == -1 && ClassName(child) == "Static" &&
                               (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ETCHEDFRAME;
        if (!bareFrame) {
            covered.push_back(r);
            continue;
        }
        // The frame's four sides are listed as strips this thick, leaving its inside to be
        // checked. A 100 x 50 frame at 10,10 leaves columns 13 to 106 and rows 13 to 56.
        constexpr int kEdge = 3;
        covered.push_back({r.left, r.top, r.right, r.top + kEdge});
        covered.push_back({r.left, r.bottom - kEdge, r.right, r.bottom});
        covered.push_back({r.left, r.top, r.left + kEdge, r.bottom});
        covered.push_back({r.right - kEdge, r.top, r.right, r.bottom});
    }
    const presentation::TileGrid grid =
        presentation::TileBackground(bitmap.width, bitmap.height, client.right, client.bottom);
    int checked = 0, wrong = 0;
    // Takes every third pixel both ways, about one in nine, which keeps the test against all
    // covered rectangles quick.
    for (int y = 0; y < shown.height; y += 3)
        for (int x = 0; x < shown.width; x += 3) {
            const POINT p{x, y};
            bool underControl = false;
            // PtInRect leaves out the right and bottom edges, which fits RECTs whose right and
            // bottom lie one past the last pixel.
            for (const RECT& r : covered)
                underControl = underControl || PtInRect(&r, p);
            if (underControl)
                continue;
            // The tile that holds the point, by the grid the window draws.
            const int column = x / bitmap.width, row = y / bitmap.height;
            if (column >= grid.columns || row >= grid.rows) {
                // A point beyond the grid is wrong in itself: the tiles were meant to cover the
                // whole client area. It is not added to checked, as no colour was compared.
                ++wrong;
                continue;
            }
            ++checked;
            // With a 100 x 80 bitmap, the point 250,90 lies in column 2, row 1 and must show the
            // bitmap's pixel 50,10.
            const COLORREF want = bitmap.At(x - column * bitmap.width, y - row * bitmap.height);
            if (shown.At(x, y) != want) {
                // Prints the first few differences at most; a background shifted by one pixel
                // would otherwise fill the output.
                if (wrong < 5)
                    std::printf("background at %d,%d is %06lx where the tiles give %06lx\n", x, y,
                                static_cast<unsigned long>(shown.At(x, y)), static_cast<unsigned long>(want));
                ++wrong;
            }
        }
    std::printf("background: %d points checked, %d wrong, %d x %d tiles\n", checked, wrong, grid.columns, grid.rows);
    // At least one point must have been compared, so a window wholly covered by controls fails
    // instead of passing without evidence.
    return checked > 0 && wrong == 0 ? 0 : 1;
}

// The title strip, dressed: every pixel is the text colour or the bitmap
// tiled from the strip's own corner. Undressed: every pixel is the colour of
// its band from white to black.
int CheckStrip(HWND control, const std::string& how)
{
    const Picture shown = CaptureScreen(GetAncestor(control, GA_ROOT), ScreenRectOf(control));
    if (shown.pixels.empty())
        return 1;
    // Any word but "dressed" selects the check against the bands.
    const bool dressed = how == "dressed";
    const Picture bitmap = dressed ? BackgroundBitmap() : Picture{};
    if (dressed && bitmap.pixels.empty())
        return 1;
    const presentation::GradientBands bands(shown.width, presentation::kTitleStripGradientStart,
                                            presentation::kTitleStripGradientEnd);
    // Holds the expected colour of each column. A column that no band covers keeps CLR_INVALID,
    // which no captured pixel can equal because RGB leaves the top byte 0, so it is counted as
    // wrong.
    std::vector<COLORREF> bandOf(static_cast<size_t>(shown.width), CLR_INVALID);
    for (int i = 0; i < bands.Count(); ++i)
        for (int x = bands[i].left; x < bands[i].right && x < shown.width; ++x)
            bandOf[static_cast<size_t>(x)] = static_cast<COLORREF>(bands[i].colour);
    const COLORREF text = static_cast<COLORREF>(presentation::kTitleStripTextColour);
    int textPixels = 0, wrong = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const COLORREF c = shown.At(x, y);
            COLORREF want = 0;
            if (dressed) {
                // Text is accepted wherever it lies and merely counted. A smoothed glyph edge
                // would be neither text nor bitmap and count as wrong, and the bands check makes
                // no allowance for text at all.
                if (c == text) {
                    ++textPixels;
                    continue;
                }
                // The tiles start at the strip's own corner, unlike in CheckBackground, where they
                // start at the client area's.
                want = bitmap.At(x % bitmap.width, y % bitmap.height);
            } else {
                want = bandOf[static_cast<size_t>(x)];
            }
            if (c != want) {
                if (wrong < 5)
                    std::printf("strip at %d,%d is %06lx where %06lx belongs\n", x, y,
                                static_cast<unsigned long>(c), static_cast<unsigned long>(want));
                ++wrong;
            }
        }
    std::printf("strip %d x %d: %d bands, %d text pixels, %d wrong\n", shown.width, shown.height, bands.Count(),
                textPixels, wrong);
    return wrong == 0 ? 0 : 1;
}

// Returning FALSE ends the enumeration, so the first visible tooltip is the one handed back
// through found.
BOOL CALLBACK FindShownTip(HWND window, LPARAM found)
{
    if (IsWindowVisible(window) && ClassName(window) == TOOLTIPS_CLASSA) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The tooltip the pointer brought up, by its text (GBK).
int Tooltip(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Cleared on every round, so that a tooltip seen earlier and hidden since is not read
        // again.
        HWND tip = nullptr;
        EnumWindows(FindShownTip, reinterpret_cast<LPARAM>(&tip));
        if (tip != nullptr) {
            const std::string text = WindowText(tip);
            // A tooltip without text does not end the wait; the loop goes on until one has text or
            // the time is up.
            if (!text.empty()) {
                std::printf("%s\n", text.c_str());
                return 0;
            }
        }
        if (GetTickCount() - start >= timeoutMs)
            break;
        Sleep(kPollMs);
    }
    std::fprintf(stderr, "driver: no tooltip shown within %lu ms\n", static_cast<unsigned long>(timeoutMs));
    return 1;
}

int Property(HWND window, const char* name)
{
    // The property's handle is printed as a signed number. GetPropA gives null for a name that is
    // not set, so this prints 0 both for that and for a stored 0.
    std::printf("%ld\n", static_cast<long>(reinterpret_cast<INT_PTR>(GetPropA(window, name))));
    return 0;
}

// A RECT holds edges and a PixelRect a corner and a size: edges 10,20,110,45 equal x 10, y 20,
// width 100, height 25.
bool SameRect(const RECT& r, const PixelRect& p)
{
    return r.left == p.x && r.top == p.y && r.right - r.left == p.width && r.bottom - r.top == p.height;
}

// Every control of the running dialog against its template: creation order,
// id, class, text, type style, shown and enabled, and the rectangle the
// template's dialog units give with the base units the dialog itself reports.
int CheckTemplate(HWND window, int templateId)
{
    const DialogTemplate* tpl = templateId == 102   ? &MainWindowTemplate()
                                : templateId == 100 ? &AboutBoxTemplate()
                                                    : nullptr;
    if (tpl == nullptr) {
        std::fprintf(stderr, "driver: no template %d\n", templateId);
        return 2;
    }
    int faults = 0;
    // Prints and counts a difference without stopping, so that one run lists them all. The format
    // passes through as a plain pointer, so each call has to match its values to the format by
    // hand.
    auto fault = [&faults](const char* format, auto... values) {
        std::printf(format, values...);
        std::printf("\n");
        ++faults;
    };
    // The running dialog publishes its base units as window properties. Without them no expected
    // pixel can be worked out, so the check gives up here instead of guessing.
    const DialogBaseUnits units{
        static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(window, "NimlaBaseUnitX"))),
        static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(window, "NimlaBaseUnitY")))};
    if (units.x <= 0 || units.y <= 0) {
        std::fprintf(stderr, "driver: the window reports no base units\n");
        return 1;
    }
    if (ClassName(window) != "#32770")
        fault("the window's class is %s, no dialog", ClassName(window).c_str());
    const win32::DialogStyles styles = win32::TemplateDialogStyles(*tpl);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    constexpr DWORD kFrameBits = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CHILD;
    // The frame bits must agree both ways, set and clear. The extended style below is looser and
    // has to contain the template's bits, as the system may add some of its own.
    if ((style & kFrameBits) != (styles.style & kFrameBits))
        fault("window style 0x%08lX where the template gives 0x%08X", style, styles.style);
    if ((exStyle & styles.exStyle) != styles.exStyle)
        fault("extended style 0x%08lX lacks 0x%08X", exStyle, styles.exStyle);
    RECT client{};
    GetClientRect(window, &client);
    const PixelRect size = DialogUnitsToPixels(0, 0, tpl->cx, tpl->cy, units);
    if (client.right != size.width || client.bottom != size.height)
        fault("client area %ld x %ld where the template gives %d x %d", client.right, client.bottom, size.width,
              size.height);

    const std::vector<HWND> children = Children(window);
    if (children.size() != tpl->controls.size())
        fault("%zu controls where the template has %zu", children.size(), tpl->controls.size());
    // When the counts differ, the pairs that do exist are still compared; the difference itself is
    // already a fault.
    const size_t count = children.size() < tpl->controls.size() ? children.size() : tpl->controls.size();
    for (size_t i = 0; i < count; ++i) {
        const TemplateControl& c = tpl->controls[i];
        HWND child = children[i];
        const int id = GetDlgCtrlID(child);
        // A wrong id means that the order is off, and comparing the rest against this template
        // entry would only add misleading faults.
        if (id != c.id) {
            fault("control %zu is %d where the template has %d", i + 1, id, c.id);
            continue;
        }
        const std::string windowClass = ClassName(child);
        // Window class names are matched without regard to case, as Windows itself does.
        if (lstrcmpiA(windowClass.c_str(), c.windowClass) != 0)
            fault("%d: class %s where the template has %s", id, windowClass.c_str(), c.windowClass);
        // An icon static is asked for its icon instead of its text. A window that does not answer
        // in time leaves icon at 0 and is reported as showing none.
        if (c.style & kStyleIcon) {
            DWORD_PTR icon = 0;
            SendMessageTimeoutA(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kReplyTimeoutMs, &icon);
            if (icon == 0)
                fault("%d: the icon static shows no icon", id);
        } else if (WindowText(child) != c.text) {
            fault("%d: text \"%s\" where the template has \"%s\"", id, WindowText(child).c_str(), c.text);
        }
        const DWORD expected = win32::TemplateControlStyle(c);
        DWORD actual = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        // An edit control trades its border for the sunken client edge when
        // it is made.
        if (windowClass == "Edit" && (expected & WS_BORDER) &&
            (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
            actual |= WS_BORDER;
        // In statics and buttons the low bits are a number and not separate flags, so they must be
        // equal: BS_AUTOCHECKBOX (3) contains all the bits of BS_CHECKBOX (2) and would pass a
        // test for contained bits. Other classes get a mask of 0 and just need every expected bit.
        // WS_VISIBLE is left to the next check.
        const DWORD typeMask = windowClass == "Static" ? SS_TYPEMASK : (windowClass == "Button" ? BS_TYPEMASK : 0);
        if ((actual & typeMask) != (expected & typeMask) || (actual & expected & ~WS_VISIBLE) != (expected & ~WS_VISIBLE))
            fault("%d: style 0x%08lX where the template gives 0x%08lX", id, actual, expected);
        // Equal means wrong here: shown while the template hides it, or hidden while it does not.
        // IsWindowVisible also needs visible parents, which holds because main accepts visible
        // windows only.
        if ((IsWindowVisible(child) != 0) == ((c.style & kStyleHidden) != 0))
            fault("%d: %s where the template says %s", id, IsWindowVisible(child) ? "shown" : "hidden",
                  (c.style & kStyleHidden) ? "hidden" : "shown");
        if ((IsWindowEnabled(child) != 0) == ((c.style & kStyleDisabled) != 0))
            fault("%d: %s where the template says %s", id, IsWindowEnabled(child) ? "enabled" : "disabled",
                  (c.style & kStyleDisabled) ? "disabled" : "enabled");
        const RECT r = ClientRect(child);
        // Uses the same conversion and base units as the client size above, so the rectangles
        // agree to the pixel with no tolerance.
        PixelRect want = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, units);
        // An icon static takes the size of its icon when it is made.
        if (c.style & kStyleIcon) {
            want.width = GetSystemMetrics(SM_CXICON);
            want.height = GetSystemMetrics(SM_CYICON);
        }
        if (!SameRect(r, want))
            fault("%d: at %ld,%ld %ld x %ld where the template gives %d,%d %d x %d", id, r.left, r.top,
                  r.right - r.left, r.bottom - r.top, want.x, want.y, want.width, want.height);
    }
    std::printf("template %d: %zu controls checked, base units %d x %d, client %ld x %ld, %d faults\n", templateId,
                count, units.x, units.y, client.right, client.bottom, faults);
    // Exit 1 stands for differences found, while an unknown template id returns 2 as a wrong
    // command line does.
    return faults == 0 ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: driver <command> ...\n"
                 "  wait-window <title> <ms>          a visible window with that title appears\n"
                 "  wait-gone <title> <ms>            no window with that title is left\n"
                 "  controls <title>                  id class enabled visible x y width height text\n"
                 "  text <title> <id>                 the control's text\n"
                 "  wait-text <title> <id> <text> <ms>\n"
                 "  click <title> <id>                BM_CLICK, refused (3) for a hidden or disabled button\n"
                 "  centre <title> <id>               the control's centre in screen pixels\n"
                 "  count <title>                     how many top-level windows carry the title\n"
                 "  rect <title>                      the window's left top width height on the screen\n"
                 "  foreground <title>                0 when it is the foreground window, else 3\n"
                 "  answer <caption> <button id> <ms> print a message box's texts and press its button\n"
                 "  post <title> <message> <wParam> <lParam>\n"
                 "  property <title> <name>\n"
                 "  screenshot <title> <file.bmp>\n"
                 "  check-template <title> <template id>\n"
                 "  check-background <title>          the tiled bitmap wherever no control lies\n"
                 "  check-strip <title> <id> dressed|bands  the title strip's pixels\n"
                 "  colour-count <title> <id> <rrggbb>  how many of the control's pixels show the colour\n"
                 "  signature <title> <id>            a fingerprint of the control's pixels on the screen\n"
                 "  ink <title> <id>                  where the control's blue text lies: x y width height\n"
                 "  tooltip - <ms>                    the text of the tooltip shown\n");
    return 2;
}

}  // namespace

// Handles the commands in three groups by what they need: first those that can do without the
// window, then those on the window, last those on one of its controls. Each group can therefore
// rely on what was looked up before it.
int main(int argc, char** argv)
{
    // Lines end in LF for the script reading them.
    _setmode(_fileno(stdout), _O_BINARY);
    // Every command takes at least one argument after its name; tooltip has no use for a title, so
    // a placeholder such as "-" fills the place.
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const char* title = argv[2];
    if (command == "wait-window" && argc == 4) {
        HWND window = WaitWindow(nullptr, title, static_cast<DWORD>(Number(argv[3])));
        if (window == nullptr) {
            std::fprintf(stderr, "driver: no window titled \"%s\" within %s ms\n", title, argv[3]);
            return 1;
        }
        return 0;
    }
    if (command == "wait-gone" && argc == 4) {
        const DWORD start = GetTickCount();
        // Searches hidden windows as well, unlike wait-window: a window that was merely hidden is
        // not gone.
        while (FindWindowA(nullptr, title) != nullptr) {
            if (GetTickCount() - start >= static_cast<DWORD>(Number(argv[3]))) {
                std::fprintf(stderr, "driver: the window \"%s\" is still there\n", title);
                return 1;
            }
            Sleep(kPollMs);
        }
        return 0;
    }
    if (command == "count" && argc == 3)
        return CountWindows(title);
    if (command == "tooltip" && argc == 4)
        return Tooltip(static_cast<DWORD>(Number(argv[3])));
    if (command == "answer" && argc == 5)
        return Answer(title, static_cast<int>(Number(argv[3])), static_cast<DWORD>(Number(argv[4])));

    // Name and argument count are checked before the window is looked up, so a mistyped command
    // gives the usage text and 2 rather than a complaint about the window. It also guarantees that
    // the argv entries read below exist; a new command must be added here too.
    const bool known = (command == "controls" && argc == 3) || (command == "text" && argc == 4) ||
                       (command == "wait-text" && argc == 6) || (command == "click" && argc == 4) ||
                       (command == "centre" && argc == 4) || (command == "rect" && argc == 3) ||
                       (command == "foreground" && argc == 3) ||
                       (command == "post" && argc == 6) || (command == "property" && argc == 4) ||
                       (command == "screenshot" && argc == 4) || (command == "check-template" && argc == 4) ||
                       (command == "check-background" && argc == 3) || (command == "check-strip" && argc == 5) ||
                       (command == "colour-count" && argc == 5) || (command == "signature" && argc == 4) ||
                       (command == "ink" && argc == 4);
    if (!known)
        return Usage();
    HWND window = NeedWindow(title);
    if (window == nullptr)
        return 1;
    if (command == "controls")
        return Controls(window);
    if (command == "rect")
        return WindowRect(window);
    // Returns 3 and not 1 when another window is in front, so a script can tell that from a window
    // that was not found.
    if (command == "foreground")
        return GetForegroundWindow() == window ? 0 : 3;
    if (command == "post")
        return PostMessageA(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)),
                            static_cast<WPARAM>(Number(argv[4])), static_cast<LPARAM>(Number(argv[5])))
                   ? 0
                   : 1;
    if (command == "property")
        return Property(window, argv[3]);
    if (command == "screenshot")
        return Screenshot(window, argv[3]);
    if (command == "check-template")
        return CheckTemplate(window, static_cast<int>(Number(argv[3])));
    if (command == "check-background")
        return CheckBackground(window);
    // All the commands still left name a control id in argv[3].
    HWND control = NeedControl(window, static_cast<int>(Number(argv[3])));
    if (control == nullptr)
        return 1;
    if (command == "text") {
        std::printf("%s\n", WindowText(control).c_str());
        return 0;
    }
    if (command == "wait-text")
        return WaitText(control, argv[4], static_cast<DWORD>(Number(argv[5])));
    if (command == "centre")
        return Centre(control);
    if (command == "check-strip")
        return CheckStrip(control, argv[4]);
    if (command == "colour-count")
        return ColourCount(control, argv[4]);
    if (command == "signature")
        return Signature(control);
    if (command == "ink")
        return Ink(control);
    // Click is the one known command not handled above. A command added to the list without a
    // branch of its own would end up pressing the control.
    return Click(control);
}
