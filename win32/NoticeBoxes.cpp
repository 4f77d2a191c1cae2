#include "win32/NoticeBoxes.h"

namespace nimla::win32 {

namespace {

BOOL CALLBACK PressOk(HWND window, LPARAM)
{
    // A box with only OK takes IDOK as its answer, whether it is up yet or
    // being made.
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

}  // namespace

DWORD WINAPI NoticeBoxes::Run(LPVOID context)
{
    const Box& box = *static_cast<const Box*>(context);
    // No owner: an owner on another thread would be disabled by the box, and
    // that is what a notice must not do. In front, as the window may be.
    MessageBoxA(nullptr, box.text.c_str(), box.caption.c_str(), MB_OK | MB_TOPMOST | MB_SETFOREGROUND | box.type);
    return 0;
}

bool NoticeBoxes::Show(const char* gbkText, const char* gbkCaption, UINT type)
{
    auto box = std::make_unique<Box>();
    box->text = gbkText != nullptr ? gbkText : "";
    box->caption = gbkCaption != nullptr ? gbkCaption : "";
    box->type = type;
    box->thread = CreateThread(nullptr, 0, &NoticeBoxes::Run, box.get(), 0, &box->threadId);
    if (box->thread == nullptr)
        return false;
    boxes_.push_back(std::move(box));
    return true;
}

int NoticeBoxes::CloseAll(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    int left = 0;
    for (std::unique_ptr<Box>& box : boxes_) {
        // The box may not be made yet: press again until the thread ends.
        while (WaitForSingleObject(box->thread, 0) == WAIT_TIMEOUT) {
            EnumThreadWindows(box->threadId, PressOk, 0);
            if (GetTickCount() - start >= timeoutMs)
                break;
            WaitForSingleObject(box->thread, 20);
        }
        if (WaitForSingleObject(box->thread, 0) == WAIT_TIMEOUT) {
            // Still running: its texts must outlive it.
            ++left;
            box.release();
            continue;
        }
        CloseHandle(box->thread);
    }
    boxes_.clear();
    return left;
}

}  // namespace nimla::win32
