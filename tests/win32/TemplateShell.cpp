// The dialog templates as the Windows build's resources make them, run the way
// the manager runs its window (DialogBoxParamA, the system's own modal loop)
// and titled as the manager titles it, with no manager behind it. It is what
// the Win32 test driver is proven on before the real window exists.
//
// What reaches the window is written to the status line 1014, so a test sees
// that a press or a posted message arrived. The return button, Esc and closing
// ask the exit question in a real message box; OK ends the run.
//
// usage: TemplateShell.exe [102|100]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "win32/TitleStrip.h"

namespace {

constexpr UINT kToolMessage = WM_USER + 110;
constexpr int kStatusLine = 1014;
constexpr int kReturnButton = 1015;

// The driver cannot ask another process's dialog for its base units, so the
// shell publishes what its dialog manager computed.
void PublishBaseUnits(HWND dialog)
{
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    SetPropA(dialog, "NimlaBaseUnitX", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(units.right)));
    SetPropA(dialog, "NimlaBaseUnitY", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(units.bottom)));
}

void AskExit(HWND dialog)
{
    const int answer = MessageBoxA(dialog, "确定要退出标定操作 , 确定(退出),取消", "CalibManager",
                                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDOK)
        EndDialog(dialog, 0);
    else
        SetDlgItemTextA(dialog, kStatusLine, "exit cancelled");
}

INT_PTR CALLBACK MainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // The title strip as the window draws it before it is dressed: the
        // bands alone, the template giving it no text.
        static nimla::win32::TitleStrip strip;
        strip.Attach(GetDlgItem(dialog, 1020));
        // The title last: a driver that finds the window by it finds it whole.
        PublishBaseUnits(dialog);
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128));
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SetWindowTextA(dialog, "NIMLA_CALIB");
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kReturnButton || id == IDCANCEL) {
            AskExit(dialog);
        } else if (HIWORD(wParam) == BN_CLICKED) {
            char line[64];
            std::snprintf(line, sizeof line, "pressed %d", id);
            SetDlgItemTextA(dialog, kStatusLine, line);
        }
        return TRUE;
    }
    case kToolMessage: {
        char line[64];
        std::snprintf(line, sizeof line, "message 0x%X %ld %ld", message, static_cast<long>(wParam),
                      static_cast<long>(lParam));
        SetDlgItemTextA(dialog, kStatusLine, line);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        PublishBaseUnits(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int main(int argc, char** argv)
{
    const int id = argc > 1 ? std::atoi(argv[1]) : 102;
    if (id != 102 && id != 100) {
        std::fprintf(stderr, "usage: %s [102|100]\n", argv[0]);
        return 2;
    }
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr,
                                           id == 102 ? MainProc : AboutProc, 0);
    if (result == -1) {
        std::fprintf(stderr, "TemplateShell: dialog %d not created (error %lu)\n", id, GetLastError());
        return 1;
    }
    return 0;
}
