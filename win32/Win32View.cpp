/*
 * Runs the manager's dialog and stands between Windows and the core. Run starts a modal dialog
 * whose messages reach WindowProc, which finds the object again in DWLP_USER and passes each
 * message to its handler; the handlers deal with drawing and sizing here and report presses, the
 * timer and close requests to the core. The core answers through the view's methods, which look
 * controls up by id in window_. That handle is valid only between OnInitDialog and OnDestroy. The
 * dialog ends when EndModalRun is called or the core's initialisation fails, not by the close
 * button alone.
 */
#include "win32/Win32View.h"

#include <commctrl.h>

#include "presentation/CreditsScroll.h"
#include "presentation/IconButtonLook.h"
#include "win32/MessageLoopWatch.h"

namespace nimla::win32 {

namespace {

// These ids must agree with the program's resources. A mismatch shows only at run time, as a
// control or resource that is not found.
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

UINT BoxIcon(ManagerView::Icon icon)
{
    switch (icon) {
    case ManagerView::Icon::Exclamation: return MB_ICONEXCLAMATION;
    case ManagerView::Icon::Question: return MB_ICONQUESTION;
    case ManagerView::Icon::None: break;
    }
    return 0;
}

// In screen coordinates. A missing control gives a rectangle of four zeros.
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
    // MapDialogRect scales x by base unit / 4 and y by base unit / 8, so a rectangle of 4 by 8
    // gives the base units themselves: with units of 8 and 16, right is 4 * 8 / 4 = 8 and bottom 8
    // * 16 / 8 = 16.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    // The number itself is stored in place of a handle; there is no object behind it to free.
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
    // Blocks until the dialog ends. The object's address travels as the lParam of WM_INITDIALOG.
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(kTemplateId), nullptr, &Win32View::WindowProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Win32View::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Stored before the initialisation runs, because creating and changing controls there can
        // send messages back into this procedure.
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        return reinterpret_cast<Win32View*>(lParam)->OnInitDialog(window);
    }
    auto* self = reinterpret_cast<Win32View*>(GetWindowLongPtrA(window, DWLP_USER));
    // Some messages, WM_SETFONT among them, arrive before WM_INITDIALOG, when no object is known
    // yet.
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
    case kNoticeMessage: return self->OnNotice();
    case WM_DRAWITEM: return self->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    // For the colour messages the dialog procedure returns the brush directly; other results, as
    // in OnDrawItem, have to go through DWLP_MSGRESULT.
    case WM_CTLCOLORBTN: return self->OnControlColour(message, reinterpret_cast<HDC>(wParam));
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
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    // Always tip: a station's window need not be the active one to explain
    // its buttons.
    tooltips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance_,
                                nullptr);
    // The order matters: the buttons are handed the tooltip window, so it exists first, and all
    // three attachments precede InitWindow, so that view calls made from there find the controls
    // ready.
    AttachButtons();
    credits_.Attach(GetDlgItem(window, kHostArea), &background_);
    titleStrip_.Attach(GetDlgItem(window, kTitleStrip));
    if (!core_.InitWindow()) {
        // Ends the dialog before it is ever shown; Run then returns IDCANCEL.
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
    // Controls report other events through WM_COMMAND too, such as an edit box's changes; those
    // are left to the dialog manager.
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
    // Windows uses the low four bits of a system command for itself, so they are masked off before
    // comparing: 0xF012 counts as 0xF010. The command's own id must therefore have those bits
    // clear. Moving, sizing and closing fall through to the default handling.
    if ((wParam & 0xFFF0) != static_cast<WPARAM>(ManagerCore::kAboutCommand))
        return FALSE;
    DialogBoxParamA(instance_, MAKEINTRESOURCEA(kAboutTemplateId), window_, AboutProc, 0);
    return TRUE;
}

INT_PTR Win32View::OnTimer(WPARAM wParam)
{
    if (wParam != kToolTimerId)
        return FALSE;
    // A Windows timer repeats until killed. Killing it first makes it fire once, even if the
    // core's work runs a message loop, and leaves alone a timer the core starts again during the
    // call.
    KillTimer(window_, kToolTimerId);
    core_.OnToolTimer();
    return TRUE;
}

INT_PTR Win32View::OnEraseBackground(HDC dc)
{
    // When the background paints nothing, FALSE leaves the erasing to the dialog manager.
    if (!background_.PaintWindow(window_, dc))
        return FALSE;
    // TRUE from a dialog procedure only says the message was handled; the answer Windows reads,
    // here "erased", is taken from DWLP_MSGRESULT.
    SetWindowLongPtrA(window_, DWLP_MSGRESULT, 1);
    return TRUE;
}

INT_PTR Win32View::OnNotice()
{
    std::vector<PendingNotice> due;
    // Emptied before anything is shown, so a notice added meanwhile waits for its own message.
    // With two notices queued before the first message is served, that message shows both and the
    // second finds an empty list.
    due.swap(pendingNotices_);
    for (const PendingNotice& notice : due)
        notices_.Show(notice.text.c_str(), notice.caption.c_str(), notice.icon);
    return TRUE;
}

INT_PTR Win32View::OnDrawItem(const DRAWITEMSTRUCT* item)
{
    if (item == nullptr || item->CtlType != ODT_BUTTON)
        return FALSE;
    IconButton* button = Button(static_cast<int>(item->CtlID));
    if (button == nullptr)
        return FALSE;
    button->Draw(*item);
    SetWindowLongPtrA(window_, DWLP_MSGRESULT, TRUE);
    return TRUE;
}

// Every control and the dialog itself keep the brush the system would give
// them; only the text turns blue.
INT_PTR Win32View::OnControlColour(UINT message, HDC dc)
{
    const int face = message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_3DFACE;
    SetTextColor(dc, RGB(0, 0, 255));
    // The text background has to match the brush, or each piece of text would stand in a box of
    // another colour. The brush belongs to the system and is not deleted.
    SetBkColor(dc, GetSysColor(face));
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(face));
}

void Win32View::AttachButtons()
{
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        // Check boxes and group boxes share this window class; Attach decides which of them are
        // taken over, and those it refuses are dropped.
        if (lstrcmpiA(className, "Button") != 0)
            continue;
        auto button = std::make_unique<IconButton>();
        if (button->Attach(child, instance_, &background_, tooltips_))
            buttons_.push_back(std::move(button));
    }
}

// Null when the dialog has no such control or AttachButtons did not take it; callers treat both as
// nothing to do.
IconButton* Win32View::Button(int id)
{
    HWND control = GetDlgItem(window_, id);
    for (const std::unique_ptr<IconButton>& button : buttons_)
        if (control != nullptr && button->Handle() == control)
            return button.get();
    return nullptr;
}

INT_PTR Win32View::OnClose()
{
    // Asks once; while outside code runs the core ignores the request.
    core_.RequestExit();
    // Handled without ending the dialog: the window stays until the core calls EndModalRun.
    return TRUE;
}

INT_PTR Win32View::OnSize(WPARAM kind)
{
    // A minimised window has no useful client area to scale the controls to. FALSE lets the
    // default handling see the message as well.
    if (kind != SIZE_MINIMIZED)
        layout_.Rescale();
    return FALSE;
}

INT_PTR Win32View::OnDestroy()
{
    // A notice still shown goes with the window, its thread with it.
    notices_.CloseAll();
    pendingNotices_.clear();
    credits_.StopScrolling();
    if (titleFont_ != nullptr)
        DeleteObject(titleFont_);
    titleFont_ = nullptr;
    // The tooltip window is owned by the dialog and destroyed with it, so only the handle is
    // dropped here.
    tooltips_ = nullptr;
    // From here on EndModalRun does nothing.
    window_ = nullptr;
    return FALSE;
}

void Win32View::EnableButton(int id, bool enabled)
{
    if (HWND b = GetDlgItem(window_, id))
        EnableWindow(b, enabled ? TRUE : FALSE);
}

void Win32View::SetButtonIcons(int id, int hoverIcon, int normalIcon)
{
    if (IconButton* b = Button(id))
        b->SetIcons(hoverIcon, normalIcon);
}

void Win32View::SetButtonLook(int id, const char* caption, const char* tooltip, int hoverIcon, int normalIcon)
{
    IconButton* b = Button(id);
    if (b == nullptr)
        return;
    // A null caption keeps the present one; the tooltip is passed on as it comes.
    if (caption != nullptr)
        b->SetCaption(caption);
    b->SetIcons(hoverIcon, normalIcon);
    b->SetActiveBackgroundOffset(presentation::kHoverBackgroundShift);
    b->SetTooltipText(tooltip, true);
    b->DrawTransparent(true);
    b->SetActiveForegroundColour(static_cast<COLORREF>(presentation::kHoverTextColour));
    b->DrawBorder(false);
}

void Win32View::SetOperatorLine(const char* text) { SetDlgItemTextA(window_, kOperatorLine, text); }
void Win32View::SetStatusLine(const char* text) { SetDlgItemTextA(window_, kStatusLine, text); }
void Win32View::SetFunctionLabel(const char* text) { SetDlgItemTextA(window_, kFunctionLabel, text); }

// Switches the label between a larger font made here and the dialog's own. titleFont_ holds only
// the made one, so the dialog's font is never deleted.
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
    // The label uses the font without copying it, so it gets the new one before the old is
    // deleted. If the font could not be made, it falls back to the dialog's.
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
    // An empty selection at the end turns the replacement into an append: with 120 characters in
    // the box, the piece goes in at 120 and nothing before it changes. No line break is added.
    SendMessageA(box, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece));
}

void Win32View::DressTitleStrip()
{
    // Loaded first, since the strip borrows the bitmap that background_ holds.
    background_.Load(instance_, kBackgroundBitmap);
    titleStrip_.Dress(background_.Bitmap());
}

void Win32View::SetTitleText(const char* text) { SetDlgItemTextA(window_, kTitleStrip, text); }

void Win32View::ShowCredits(const char* aboutText)
{
    credits_.SetCredits(aboutText, '\n');
    credits_.SetSpeed(CreditsStatic::Middle);
    credits_.SetBackgroundColour(RGB(200, 200, 200));
    credits_.SetTransparent(true);
    credits_.SetGradient(presentation::kCreditsGradientEdges);
    credits_.StartScrolling();
}

ComponentRect Win32View::HostRectangle() const { return ScreenRectOf(GetDlgItem(window_, kHostArea)); }
ComponentRect Win32View::TitleRectangle() const { return ScreenRectOf(GetDlgItem(window_, kTitleStrip)); }

void Win32View::AddAboutMenuItem(const char* text)
{
    // FALSE asks for this window's own copy of the system menu, which may be changed. Choosing the
    // new item comes back as WM_SYSCOMMAND.
    HMENU menu = GetSystemMenu(window_, FALSE);
    if (menu == nullptr)
        return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, ManagerCore::kAboutCommand, text);
}

ScreenRect Win32View::Desktop() const
{
    // The rectangle around all monitors. Its origin can be negative: a 1920-pixel-wide monitor
    // left of the primary one gives a left edge of -1920.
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
    // Needed besides OnSize: moving the window to the size it already has brings no WM_SIZE.
    layout_.Rescale();
}

void Win32View::DressWindow()
{
    HICON icon = LoadIconA(instance_, MAKEINTRESOURCEA(kWindowIcon));
    SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    background_.Load(instance_, kBackgroundBitmap);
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
    // Windows keeps the frame it computed earlier until SWP_FRAMECHANGED makes it apply the new
    // style.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void Win32View::SetTopmost()
{
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

std::intptr_t Win32View::NativeHandle() const { return reinterpret_cast<std::intptr_t>(window_); }

void Win32View::EndModalRun()
{
    // EndDialog only marks the dialog as ending; it is destroyed after the current message has
    // been handled, so the caller can still finish its work.
    if (window_ != nullptr)
        EndDialog(window_, IDCANCEL);
}

ManagerView::Answer Win32View::Message(const char* text, const char* caption, Buttons buttons, Icon icon,
                                       bool ownerless)
{
    UINT type = BoxIcon(icon);
    // Cancel is the default button, so a stray Enter does not agree to anything. A box that could
    // not be shown returns 0 and also counts as Cancel.
    type |= buttons == Buttons::OkCancel ? (MB_OKCANCEL | MB_DEFBUTTON2) : MB_OK;
    const int answer = MessageBoxA(ownerless ? nullptr : window_, text, caption, type);
    return answer == IDOK ? Answer::Ok : Answer::Cancel;
}

void Win32View::Notice(const char* text, const char* caption, Icon icon)
{
    // Shown once the modal run takes messages, so the window serves first;
    // kept here, not in the message, so a window that ends before it comes
    // to it loses nothing to a leak.
    pendingNotices_.push_back({text != nullptr ? text : "", caption != nullptr ? caption : "", BoxIcon(icon)});
    PostMessageA(window_, kNoticeMessage, 0, 0);
}

// One millisecond is raised to the system's minimum. Timer messages yield to others waiting in the
// queue, so the window catches up first. Starting again under the same id replaces the timer.
void Win32View::StartToolTimer() { SetTimer(window_, kToolTimerId, 1, nullptr); }
void Win32View::StopToolTimer() { KillTimer(window_, kToolTimerId); }

std::unique_ptr<ManagerView::CallWatch> Win32View::WatchOutsideCall() { return std::make_unique<MessageLoopWatch>(); }

}  // namespace nimla::win32
