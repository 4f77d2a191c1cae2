/*
 * Runs a modal Win32 dialog from an empty in-memory template and leaves its content to a subclass.
 * Run blocks in the dialog's loop; Proc ties the window to the object and passes messages to
 * Handle, which calls the subclass's hooks. Finish ends the loop, and its argument becomes Run's
 * result. Fonts and brushes are made by the first Run and kept until destruction, so one object
 * can run repeatedly.
 */
#include "station/components/kit/Win32Popup.h"

#include <vector>

namespace nimla::station::win32kit {

namespace {

constexpr COLORREF kBackground = RGB(0xEE, 0xF3, 0xF8);
constexpr COLORREF kBorder = RGB(0x4A, 0x6D, 0x8C);
constexpr int kBorderWidth = 2;
// Used when the host gives no rectangle, as the Qt screens do.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 420;

// The dialog faces of the stations: "宋体" stands for the installed CJK face.
HFONT MakeFont(int points, bool bold)
{
    HDC screen = GetDC(nullptr);
    // A negative height asks CreateFontA for character height without internal leading. At 96 DPI,
    // 10 points give -MulDiv(10, 96, 72) = -13.
    const int pixels = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontA(pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
}

// This library's own module: the dialog belongs to the component, not the host.
HINSTANCE ThisModule()
{
    HMODULE module = nullptr;
    // MakeFont serves only as an address inside this module. The reference count is left
    // unchanged, so no FreeLibrary is owed.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&MakeFont), &module);
    return module;
}

BOOL CALLBACK FirstShown(HWND window, LPARAM found)
{
    // Hidden and owned windows are passed over. TRUE continues the enumeration; the FALSE below
    // stops it at the first match.
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

HWND HostWindow()
{
    if (HWND active = GetActiveWindow())
        return active;
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FirstShown, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "\n" that already follows "\r" is left alone: "a\nb\r\nc" becomes "a\r\nb\r\nc", and
        // converting that again changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

Popup::Popup() = default;

Popup::~Popup()
{
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(normal_), static_cast<HGDIOBJ>(large_), static_cast<HGDIOBJ>(heading_),
                      static_cast<HGDIOBJ>(background_), static_cast<HGDIOBJ>(border_)})
        if (o != nullptr)
            DeleteObject(o);
}

INT_PTR Popup::Run(const std::string& title, const ComponentRect& rect)
{
    title_ = title;
    rect_ = rect;
    // normal_ stands for all five objects, which are made together.
    if (normal_ == nullptr) {
        normal_ = MakeFont(10, false);
        large_ = MakeFont(14, false);
        heading_ = MakeFont(16, true);
        background_ = CreateSolidBrush(kBackground);
        border_ = CreateSolidBrush(kBorder);
    }
    // A template with no controls and an empty caption: the caption is set
    // as GBK once the dialog is made, the controls are the screen's own.
    std::vector<WORD> words(32, 0);
    // The zeros after the header matter: they are read as no menu, the standard dialog class and
    // an empty caption.
    auto* tpl = reinterpret_cast<DLGTEMPLATE*>(words.data());
    tpl->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | DS_SETFOREGROUND;
    tpl->dwExtendedStyle = WS_EX_TOPMOST;
    const INT_PTR result = DialogBoxIndirectParamA(ThisModule(), tpl, HostWindow(), Proc,
                                                   reinterpret_cast<LPARAM>(this));
    // The window is gone by now; clearing the handle keeps Dialog() from returning a dead one and
    // makes a late Finish do nothing.
    dialog_ = nullptr;
    return result;
}

HWND Popup::Add(const char* windowClass, const std::string& text, DWORD style, int id, int x, int y, int width,
                int height, HFONT font, DWORD exStyle)
{
    // For a child window the menu argument carries the control id. dialog_ is the parent, so Add
    // works from OnCreate onwards.
    HWND control = CreateWindowExA(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                                   height, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(),
                                   nullptr);
    if (control != nullptr && font != nullptr)
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void Popup::Finish(INT_PTR result)
{
    // EndDialog only marks the dialog for closing: the handler that called Finish still runs to
    // its end.
    if (dialog_ != nullptr)
        EndDialog(dialog_, result);
}

INT_PTR CALLBACK Popup::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer travels as lParam and is kept in DWLP_USER. A message that arrives earlier finds
    // that slot zero and gets FALSE.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        reinterpret_cast<Popup*>(lParam)->dialog_ = dialog;
    }
    auto* popup = reinterpret_cast<Popup*>(GetWindowLongPtrA(dialog, DWLP_USER));
    return popup != nullptr ? popup->Handle(message, wParam, lParam) : FALSE;
}

void Popup::PaintBorder()
{
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(dialog_, &paint);
    RECT r;
    GetClientRect(dialog_, &r);
    // FrameRect draws one pixel wide, so the border is nested frames. At 640 x 420 the second runs
    // from (1, 1) to (639, 419).
    for (int i = 0; i < kBorderWidth; ++i) {
        FrameRect(dc, &r, border_);
        InflateRect(&r, -1, -1);
    }
    EndPaint(dialog_, &paint);
}

INT_PTR Popup::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        int width = rect_.right - rect_.left;
        int height = rect_.bottom - rect_.top;
        int left = rect_.left;
        int top = rect_.top;
        // An empty or inverted rectangle is replaced by a centred one: on a 1920 x 1080 screen,
        // left is 640 and top 330.
        if (width <= 0 || height <= 0) {
            width = kDefaultWidth;
            height = kDefaultHeight;
            left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
            top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        }
        SetWindowTextA(dialog_, title_.c_str());
        SetWindowPos(dialog_, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE);
        OnCreate(width, height);
        // The finish button takes the focus: left to the dialog, the first
        // control that can take it would, and a read-only text would come up
        // selected whole.
        if (HWND finish = GetDlgItem(dialog_, IDOK)) {
            // FALSE tells the dialog manager that the focus is already set; TRUE would let it
            // choose.
            SetFocus(finish);
            return FALSE;
        }
        return TRUE;
    }
    case WM_COMMAND:
        // Only the id is passed on, not the notification code. Escape arrives as IDCANCEL, which
        // closes nothing unless the subclass calls Finish.
        return OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return TRUE;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(background_);
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Read-only edit controls send this message too, so TextColour can be asked about them as
        // well as about labels.
        SetTextColor(dc, TextColour(reinterpret_cast<HWND>(lParam)));
        SetBkColor(dc, kBackground);
        return reinterpret_cast<INT_PTR>(background_);
    }
    case WM_PAINT:
        PaintBorder();
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace nimla::station::win32kit
