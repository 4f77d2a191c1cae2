/*
 * Shows the login as a native modal dialog whose template is assembled in memory. RunLoginWindow
 * lays out the controls and hands LoginProc a pointer to a LoginState on its own stack, which
 * stays valid because the call blocks until the dialog ends. OK leads to TryLogin, which verifies
 * the typed operator and ends the dialog with IDOK, keeps it open for another attempt, or ends it
 * with IDCANCEL when the file cannot be used.
 */
#include "station/components/login/LoginWindow_win32.h"

#include <cstdint>
#include <vector>

#include "platform/Gbk.h"

namespace nimla::station {

namespace {

constexpr char kWrongPassword[] = "操作员或密码错误, 请重新输入。";
constexpr char kSchemeUnavailable[] = "此操作员的密码方式在本系统上不可用, 请重新设置密码。";

// A dialog template in memory: DLGTEMPLATE, then each DLGITEMTEMPLATE on a
// DWORD boundary. Class, caption and face are UTF-16 there whichever
// function runs it; the captions stay empty and are set in GBK once the
// window exists.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short width, short height, const char16_t* face, WORD points)
    {
        // DS_SETFONT announces that a point size and a face name follow the caption; without it
        // those words would not be read as a font.
        Put32(style | DS_SETFONT);
        Put32(0);  // extended style
        // An index, not a pointer, because later push_backs may move the storage. Two DWORDs
        // precede it, so it is 4.
        count_ = words_.size();
        words_.push_back(0);  // number of controls, counted as they come
        for (short v : {short(0), short(0), width, height})
            words_.push_back(static_cast<WORD>(v));
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the dialog class
        words_.push_back(0);  // caption
        words_.push_back(points);
        for (const char16_t* c = face; *c != 0; ++c)
            words_.push_back(static_cast<WORD>(*c));
        words_.push_back(0);
    }

    // kind: 0x0080 button, 0x0081 edit, 0x0082 static.
    void Add(WORD kind, int id, DWORD style, short x, short y, short cx, short cy)
    {
        // An even word index is a DWORD boundary. With the face "宋体" the header takes 16 words, so
        // the first control needs no padding; it takes 13, ending at 29, so one zero moves the
        // second to 30.
        if (words_.size() % 2 != 0)
            words_.push_back(0);
        Put32(style | WS_CHILD | WS_VISIBLE);
        Put32(0);
        for (short v : {x, y, cx, cy})
            words_.push_back(static_cast<WORD>(v));
        words_.push_back(static_cast<WORD>(id));
        // 0xFFFF says that the class follows as a number, not as a string.
        words_.push_back(0xFFFF);
        words_.push_back(kind);
        words_.push_back(0);  // text
        words_.push_back(0);  // no creation data
        ++words_[count_];
    }

    // The pointer holds until the next Add, which may reallocate the words.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Put32(DWORD v)
    {
        // Low word first, as a little-endian DWORD lies in memory: 0x00010002 is stored as 0x0002,
        // 0x0001.
        words_.push_back(static_cast<WORD>(v & 0xFFFF));
        words_.push_back(static_cast<WORD>(v >> 16));
    }

    // WORDs from a vector are DWORD aligned at its start.
    std::vector<WORD> words_;
    std::size_t count_ = 0;
};

// Both pointers are borrowed from RunLoginWindow's arguments; nothing here owns them.
struct LoginState {
    const std::string* operatorFile;
    OperatorEntry* entry;
};

std::string ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthA(control);
    // One byte more for the terminator that GetWindowTextA writes. Its return value excludes it,
    // so the resize cuts it off; an empty control gives "".
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(control, text.data(), length + 1)));
    return text;
}

std::string Trimmed(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    // Comparing bytes is sound in GBK, where the second byte of a character is 0x40 or higher and
    // cannot be a blank or a tab. A text of blanks alone ends with b == e and gives "".
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

void Wipe(std::string& secret)
{
    // An ordinary memset on a string about to be dropped may be optimised away; this call may not.
    // It must come before clear(), which sets the size to 0.
    SecureZeroMemory(secret.data(), secret.size());
    secret.clear();
}

void TellAndRetry(HWND dialog, const char* text)
{
    SetDlgItemTextA(dialog, kLoginMessage, text);
    SetDlgItemTextA(dialog, kLoginPasswordEdit, "");
    // Moves the focus the way the dialog manager does, which keeps the default button right; a
    // bare SetFocus would not. TRUE means that wParam is a window handle.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kLoginPasswordEdit)), TRUE);
}

void TryLogin(HWND dialog, const LoginState& state)
{
    // The file holds UTF-8, the window GBK; the password is hashed as UTF-8
    // so that an entry set on Linux verifies here.
    const std::string name = platform::GbkToUtf8(Trimmed(ControlText(dialog, kLoginNameEdit)));
    // Neither password string is const, so that each can be wiped once it has been used.
    std::string typed = ControlText(dialog, kLoginPasswordEdit);
    std::string password = platform::GbkToUtf8(typed);
    Wipe(typed);
    std::string problem;
    OperatorEntry entry;
    const OperatorFile::Check check = OperatorFile::Verify(*state.operatorFile, name, password, entry, problem);
    // Wiped before the switch, so that no outcome can skip it.
    Wipe(password);
    switch (check) {
    case OperatorFile::Check::LoggedIn:
        *state.entry = entry;
        // The caller's entry is filled just before this, and only on success; on other outcomes it
        // keeps its old content.
        EndDialog(dialog, IDOK);
        return;
    case OperatorFile::Check::Refused: TellAndRetry(dialog, kWrongPassword); return;
    case OperatorFile::Check::Unavailable:
        // Someone else may still log in: the window stays.
        TellAndRetry(dialog, kSchemeUnavailable);
        return;
    case OperatorFile::Check::Missing:
    case OperatorFile::Check::Corrupt:
        // The box comes first because the dialog owns it and must still exist.
        ShowOperatorFileProblem(dialog, check, problem);
        EndDialog(dialog, IDCANCEL);
        return;
    }
}

INT_PTR CALLBACK LoginProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Stored for the later WM_COMMAND, which does not carry the pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetWindowTextA(dialog, kLoginTitle);
        SetDlgItemTextA(dialog, 1004, "操作员");
        SetDlgItemTextA(dialog, 1005, "密码");
        SetDlgItemTextA(dialog, IDOK, "登录");
        SetDlgItemTextA(dialog, IDCANCEL, "取消");
        // Above the manager's window, which may be topmost itself.
        SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return TRUE;  // focus to the first edit
    case WM_CTLCOLORSTATIC:
        // Only the message label turns red; other static controls keep the default colours. The
        // brush belongs to the system and must not be deleted.
        if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kLoginMessage) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0xB0, 0, 0));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return FALSE;
    case WM_COMMAND:
        // Enter arrives as IDOK through the default button; Escape and the caption's close button
        // arrive as IDCANCEL.
        if (LOWORD(wParam) == IDOK) {
            TryLogin(dialog, *reinterpret_cast<const LoginState*>(GetWindowLongPtrA(dialog, DWLP_USER)));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

bool RunLoginWindow(HINSTANCE module, HWND owner, const std::string& operatorFile, OperatorEntry& entry)
{
    // Sizes and positions are in dialog units, which scale with the font given here.
    DialogTemplate t(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 92, u"宋体", 9);
    constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;
    // The order of the Add calls is the tab order: name, password, login, cancel. It also makes
    // the name field the one that gets the first focus.
    t.Add(kStatic, 1004, SS_LEFT, 8, 10, 40, 10);
    t.Add(kEdit, kLoginNameEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 8, 142, 13);
    t.Add(kStatic, 1005, SS_LEFT, 8, 29, 40, 10);
    t.Add(kEdit, kLoginPasswordEdit, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 27, 142, 13);
    t.Add(kStatic, kLoginMessage, SS_LEFT, 8, 46, 184, 20);
    t.Add(kButton, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 70, 50, 15);
    t.Add(kButton, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 142, 70, 50, 15);
    LoginState state{&operatorFile, &entry};
    // A dialog that cannot be created returns 0 or -1, so failure reads as false, like a cancel.
    return DialogBoxIndirectParamA(module, t.Get(), owner, LoginProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

void ShowOperatorFileProblem(HWND owner, OperatorFile::Check check, const std::string& problem)
{
    const std::string text = std::string(check == OperatorFile::Check::Missing ? "找不到操作员文件, 无法登录。"
                                                                              : "操作员文件已损坏, 无法登录。") +
                             "\n\n" + platform::Utf8ToGbk(problem);
    MessageBoxA(owner, text.c_str(), kLoginTitle, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
}

}  // namespace nimla::station
