#include "win32/Win32View.h"

#include "presentation/BackgroundPlacement.h"
#include "win32/MessageLoopWatch.h"

namespace nimla::win32 {

namespace {

constexpr int kTemplateId = 102;
constexpr int kAboutTemplateId = 100;
constexpr int kWindowIcon = 128;
constexpr int kBackgroundBitmap = 159;
constexpr UINT_PTR kToolTimerId = 1;
constexpr UINT kNoticeMessage = WM_APP + 1;

constexpr int kOperatorLine = 1019;
constexpr int kStatusLine = 1014;
constexpr int kFunctionLabel = 1002;
constexpr int kLogBox = 1017;
constexpr int kTitleStrip = 1020;
constexpr int kHostArea = 1009;

// The buttons whose press the core handles; 1016 has no action.
constexpr int kPressable[] = {1001, 1003, 1004, 1005, 1006, 1007, 1010, 1011, 1012, 1013, 1018, 1008, 1021, 1015};

struct PendingNotice {
    std::string text;
    std::string caption;
    UINT icon;
};

UINT BoxIcon(ManagerView::Icon icon)
{
    switch (icon) {
    case ManagerView::Icon::Exclamation: return MB_ICONEXCLAMATION;
    case ManagerView::Icon::Question: return MB_ICONQUESTION;
    case ManagerView::Icon::None: break;
    }
    return 0;
}

ComponentRect ScreenRectOf(HWND control)
{
    RECT r{};
    if (control != nullptr)
        GetWindowRect(control, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// The driver cannot ask another process's dialog for its base units, so the
// window publishes what its dialog manager computed.
void PublishBaseUnits(HWND dialog)
{
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    SetPropA(dialog, "NimlaBaseUnitX", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(units.right)));
    SetPropA(dialog, "NimlaBaseUnitY", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(units.bottom)));
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

Win32View::Win32View(std::vector<std::string> gbkArguments) : core_(*this, std::move(gbkArguments)) {}

INT_PTR Win32View::Run(HINSTANCE instance)
{
    instance_ = instance;
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(kTemplateId), nullptr, &Win32View::WindowProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Win32View::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        return reinterpret_cast<Win32View*>(lParam)->OnInitDialog(window);
    }
    auto* self = reinterpret_cast<Win32View*>(GetWindowLongPtrA(window, DWLP_USER));
    if (self == nullptr)
        return FALSE;
    switch (message) {
    case WM_COMMAND: return self->OnCommand(wParam);
    case WM_SYSCOMMAND: return self->OnSysCommand(wParam);
    case WM_TIMER: return self->OnTimer(wParam);
    case WM_ERASEBKGND: return self->OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_CLOSE: return self->OnClose();
    case WM_SIZE: return self->OnSize(wParam);
    case WM_DESTROY: return self->OnDestroy();
    case kNoticeMessage: return self->OnNotice(lParam);
    case kToolMessageNumber:
        // Posted by any program of the line that found the window by its
        // title; the core decides what the numbers mean.
        self->core_.OnStationMessage(message, static_cast<std::intptr_t>(wParam), static_cast<std::intptr_t>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR Win32View::OnInitDialog(HWND window)
{
    window_ = window;
    PublishBaseUnits(window);
    titleStrip_.Attach(GetDlgItem(window, kTitleStrip));
    if (!core_.InitWindow()) {
        EndDialog(window, IDCANCEL);
        return FALSE;
    }
    return TRUE;
}

INT_PTR Win32View::OnCommand(WPARAM wParam)
{
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) {  // Escape
        core_.RequestExit();
        return TRUE;
    }
    if (id == IDOK)  // Enter never closes the window
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    for (int pressable : kPressable) {
        if (pressable == id) {
            core_.OnFunctionButton(id);
            return TRUE;
        }
    }
    return FALSE;
}

INT_PTR Win32View::OnSysCommand(WPARAM wParam)
{
    if ((wParam & 0xFFF0) != static_cast<WPARAM>(ManagerCore::kAboutCommand))
        return FALSE;
    DialogBoxParamA(instance_, MAKEINTRESOURCEA(kAboutTemplateId), window_, AboutProc, 0);
    return TRUE;
}

INT_PTR Win32View::OnTimer(WPARAM wParam)
{
    if (wParam != kToolTimerId)
        return FALSE;
    KillTimer(window_, kToolTimerId);
    core_.OnToolTimer();
    return TRUE;
}

INT_PTR Win32View::OnEraseBackground(HDC dc)
{
    if (background_ == nullptr)
        return FALSE;
    BITMAP bm{};
    GetObjectA(background_, sizeof bm, &bm);
    RECT client{};
    GetClientRect(window_, &client);
    const presentation::TileGrid grid = presentation::TileBackground(bm.bmWidth, bm.bmHeight, client.right, client.bottom);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, background_);
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column)
            BitBlt(dc, column * bm.bmWidth, row * bm.bmHeight, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    SetWindowLongPtrA(window_, DWLP_MSGRESULT, 1);
    return TRUE;
}

INT_PTR Win32View::OnNotice(LPARAM lParam)
{
    std::unique_ptr<PendingNotice> notice(reinterpret_cast<PendingNotice*>(lParam));
    MessageBoxA(window_, notice->text.c_str(), notice->caption.c_str(), MB_OK | notice->icon);
    return TRUE;
}

INT_PTR Win32View::OnClose()
{
    // Asks once; while outside code runs the core ignores the request.
    core_.RequestExit();
    return TRUE;
}

INT_PTR Win32View::OnSize(WPARAM kind)
{
    if (kind != SIZE_MINIMIZED)
        layout_.Rescale();
    return FALSE;
}

INT_PTR Win32View::OnDestroy()
{
    if (titleFont_ != nullptr)
        DeleteObject(titleFont_);
    if (background_ != nullptr)
        DeleteObject(background_);
    titleFont_ = nullptr;
    background_ = nullptr;
    window_ = nullptr;
    return FALSE;
}

void Win32View::EnableButton(int id, bool enabled)
{
    if (HWND b = GetDlgItem(window_, id))
        EnableWindow(b, enabled ? TRUE : FALSE);
}

void Win32View::SetButtonIcons(int, int, int)
{
    // Standard buttons for now: caption and enabled state only.
}

void Win32View::SetButtonLook(int id, const char* caption, const char*, int, int)
{
    if (caption != nullptr)
        SetDlgItemTextA(window_, id, caption);
}

void Win32View::SetOperatorLine(const char* text) { SetDlgItemTextA(window_, kOperatorLine, text); }
void Win32View::SetStatusLine(const char* text) { SetDlgItemTextA(window_, kStatusLine, text); }
void Win32View::SetFunctionLabel(const char* text) { SetDlgItemTextA(window_, kFunctionLabel, text); }

void Win32View::UseTitleFont(bool use)
{
    HWND label = GetDlgItem(window_, kFunctionLabel);
    if (label == nullptr)
        return;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0));
    HFONT made = nullptr;
    if (use)
        made = CreateFontA(-26, 0, 0, 0, FW_MEDIUM, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "幼圆");
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(made != nullptr ? made : font), TRUE);
    if (titleFont_ != nullptr)
        DeleteObject(titleFont_);
    titleFont_ = made;
}

void Win32View::AppendLog(const char* piece)
{
    HWND box = GetDlgItem(window_, kLogBox);
    if (box == nullptr)
        return;
    const LRESULT end = SendMessageA(box, WM_GETTEXTLENGTH, 0, 0);
    SendMessageA(box, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece));
}

void Win32View::DressTitleStrip()
{
    if (background_ == nullptr)
        background_ = static_cast<HBITMAP>(LoadImageA(instance_, MAKEINTRESOURCEA(kBackgroundBitmap), IMAGE_BITMAP, 0, 0, 0));
    titleStrip_.Dress(background_);
}

void Win32View::SetTitleText(const char* text) { SetDlgItemTextA(window_, kTitleStrip, text); }

void Win32View::ShowCredits(const char*)
{
    // The scrolling credits are not yet drawn in the host area.
}

ComponentRect Win32View::HostRectangle() const { return ScreenRectOf(GetDlgItem(window_, kHostArea)); }
ComponentRect Win32View::TitleRectangle() const { return ScreenRectOf(GetDlgItem(window_, kTitleStrip)); }

void Win32View::AddAboutMenuItem(const char* text)
{
    HMENU menu = GetSystemMenu(window_, FALSE);
    if (menu == nullptr)
        return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, ManagerCore::kAboutCommand, text);
}

ScreenRect Win32View::Desktop() const
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void Win32View::Place(bool maximised, ScreenRect rect)
{
    // The template's size is the reference; every later size scales from it.
    layout_.Initialise(window_);
    if (maximised)
        ShowWindow(window_, SW_SHOWMAXIMIZED);
    else
        MoveWindow(window_, rect.left, rect.top, rect.width, rect.height, TRUE);
    layout_.Rescale();
}

void Win32View::DressWindow()
{
    HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(kWindowIcon));
    SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (background_ == nullptr)
        background_ = static_cast<HBITMAP>(LoadImageA(instance_, MAKEINTRESOURCEA(kBackgroundBitmap), IMAGE_BITMAP, 0, 0, 0));
    InvalidateRect(window_, nullptr, TRUE);
}

void Win32View::SetIdentity(const char* title, const char* propertyName)
{
    if (propertyName != nullptr)
        SetPropA(window_, propertyName, reinterpret_cast<HANDLE>(1));
    // The title last: whoever finds the window by it finds it whole.
    SetWindowTextA(window_, title);
}

void Win32View::SetBorder(bool thin)
{
    LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    style = thin ? ((style & ~WS_THICKFRAME) | WS_BORDER) : (style | WS_THICKFRAME);
    SetWindowLongPtrA(window_, GWL_STYLE, style);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void Win32View::SetTopmost()
{
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

std::intptr_t Win32View::NativeHandle() const { return reinterpret_cast<std::intptr_t>(window_); }

void Win32View::EndModalRun()
{
    if (window_ != nullptr)
        EndDialog(window_, IDCANCEL);
}

ManagerView::Answer Win32View::Message(const char* text, const char* caption, Buttons buttons, Icon icon,
                                       bool ownerless)
{
    UINT type = BoxIcon(icon);
    type |= buttons == Buttons::OkCancel ? (MB_OKCANCEL | MB_DEFBUTTON2) : MB_OK;
    const int answer = MessageBoxA(ownerless ? nullptr : window_, text, caption, type);
    return answer == IDOK ? Answer::Ok : Answer::Cancel;
}

void Win32View::Notice(const char* text, const char* caption, Icon icon)
{
    // Shown once the modal run takes messages, so the window serves first.
    auto* notice = new PendingNotice{text, caption, BoxIcon(icon)};
    if (!PostMessageA(window_, kNoticeMessage, 0, reinterpret_cast<LPARAM>(notice)))
        delete notice;
}

void Win32View::StartToolTimer() { SetTimer(window_, kToolTimerId, 1, nullptr); }
void Win32View::StopToolTimer() { KillTimer(window_, kToolTimerId); }

std::unique_ptr<ManagerView::CallWatch> Win32View::WatchOutsideCall() { return std::make_unique<MessageLoopWatch>(); }

}  // namespace nimla::win32
