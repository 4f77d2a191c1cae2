// A calibration function component whose ExtShow shows a real screen of its
// own, a modal dialog titled "FIXTURE_SCREEN" running the system's loop
// inside the call, as a station's components do. With NIMLA_COMPONENT_MODE
// "fault-in-screen" it faults from inside that loop (a null write on its
// first timer tick), the fault a window cannot recover from in place. The
// screen covers the host rectangle it is given, as a station's screens do.
// The other entries are the recording function component's.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "components/ComponentRect.h"
#include "tests/fixtures/mainwindow/ComponentCallLog.h"

namespace {

INT_PTR CALLBACK ScreenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* host = reinterpret_cast<const nimla::ComponentRect*>(lParam);
        if (host != nullptr && host->right > host->left && host->bottom > host->top)
            MoveWindow(dialog, host->left, host->top, host->right - host->left, host->bottom - host->top, TRUE);
        if (ModeIs("fault-in-screen"))
            SetTimer(dialog, 1, 50, nullptr);
        return TRUE;
    }
    case WM_TIMER: {
        volatile int* volatile nowhere = nullptr;  // a real write: not folded to a trap
        *nowhere = 1;
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

NIMLA_FIXTURE_EXPORT std::int32_t NIMLA_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    Record("ExtShow(%ld,%d,%d,%d,%d)", static_cast<long>(function), rect.left, rect.top, rect.right, rect.bottom);
    // A template in memory: no controls, a title the driver finds it by.
    std::vector<WORD> words(64, 0);
    auto* tpl = reinterpret_cast<DLGTEMPLATE*>(words.data());
    // Without a caption bar, as a screen laid over the host area is: nothing
    // on it changes when it gains or loses the focus.
    tpl->style = WS_POPUP | WS_BORDER | WS_VISIBLE;
    tpl->cdit = 0;
    tpl->cx = 120;
    tpl->cy = 40;
    WORD* after = words.data() + sizeof(DLGTEMPLATE) / sizeof(WORD);
    after[0] = 0;  // no menu
    after[1] = 0;  // the dialog class
    const char title[] = "FIXTURE_SCREEN";
    for (std::size_t i = 0; i < sizeof title; ++i)
        after[2 + i] = static_cast<WORD>(title[i]);
    DialogBoxIndirectParamA(GetModuleHandleA(nullptr), tpl, nullptr, ScreenProc, reinterpret_cast<LPARAM>(&rect));
    Record("ExtShow returned");
    return 1;
}
