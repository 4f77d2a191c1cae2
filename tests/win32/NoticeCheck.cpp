// The window's notices on their own: a box that holds nobody up (the window
// it is shown for stays enabled and keeps taking messages), closed with its
// thread when the window ends, whether the box is up by then or not yet.
//
// usage: NoticeCheck.exe     exit 0 when every check held, 1 otherwise
#include <windows.h>

#include <cstdio>

#include "win32/NoticeBoxes.h"

namespace {

constexpr char kCaption[] = "NOTICE_CHECK";
int faults = 0;

void Check(bool held, const char* what)
{
    if (!held) {
        std::printf("FAIL: %s\n", what);
        ++faults;
    }
}

HWND WaitBox(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        HWND box = FindWindowA("#32770", kCaption);
        if (box != nullptr && IsWindowVisible(box))
            return box;
        if (GetTickCount() - start >= timeoutMs)
            return nullptr;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(20);
    }
}

}  // namespace

int main()
{
    // The window the notices are for, on this thread as the manager's is.
    HWND window = CreateWindowExA(0, "STATIC", "NOTICE_OWNER", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    Check(window != nullptr, "no window to show notices for");

    {
        nimla::win32::NoticeBoxes notices;
        Check(notices.Show("通知", kCaption, MB_ICONEXCLAMATION), "the notice's thread did not start");
        HWND box = WaitBox(20000);
        Check(box != nullptr, "the notice did not show");
        Check(IsWindowEnabled(window) != FALSE, "the notice disabled the window");
        DWORD_PTR answer = 0;
        Check(SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) != 0,
              "the window took no message while the notice showed");
        char text[64] = {};
        HWND line = box != nullptr ? FindWindowExA(box, nullptr, "Static", nullptr) : nullptr;
        for (; line != nullptr && text[0] == '\0'; line = FindWindowExA(box, line, "Static", nullptr))
            GetWindowTextA(line, text, sizeof text);
        Check(lstrcmpA(text, "通知") == 0, "the notice does not read its text");
        Check(notices.CloseAll() == 0, "a notice's thread outlived the window's end");
        Check(FindWindowA("#32770", kCaption) == nullptr, "the notice stayed after the window's end");
    }

    // The window ending before the box is made: nothing may come up after.
    {
        nimla::win32::NoticeBoxes notices;
        notices.Show("通知", kCaption, MB_ICONEXCLAMATION);
        Check(notices.CloseAll() == 0, "a notice not yet shown kept its thread");
    }
    Check(FindWindowA("#32770", kCaption) == nullptr, "a notice came up after the window's end");

    // The destructor closes what is left, as the window's end does.
    {
        nimla::win32::NoticeBoxes notices;
        notices.Show("通知", kCaption, MB_ICONEXCLAMATION);
        Check(WaitBox(20000) != nullptr, "the second notice did not show");
    }
    Check(FindWindowA("#32770", kCaption) == nullptr, "a notice outlived its owner");

    DestroyWindow(window);
    std::printf("notices: %d faults\n", faults);
    return faults == 0 ? 0 : 1;
}
