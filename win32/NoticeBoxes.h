#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace nimla::win32 {

// Message boxes that hold nobody up: each runs on a thread of its own, so the
// window goes on serving the line while the operator reads it. Whatever is
// still shown when the window ends is closed, and its thread waited for.
class NoticeBoxes {
public:
    NoticeBoxes() = default;
    NoticeBoxes(const NoticeBoxes&) = delete;
    NoticeBoxes& operator=(const NoticeBoxes&) = delete;
    ~NoticeBoxes() { CloseAll(); }

    // type: the MessageBoxA icon; the box has an OK button and stays in front.
    bool Show(const char* gbkText, const char* gbkCaption, UINT type);
    // Closes every box still shown and waits for its thread; how many threads
    // did not end within timeoutMs (0: none is left).
    int CloseAll(DWORD timeoutMs = 5000);

private:
    struct Box {
        std::string text;
        std::string caption;
        UINT type = 0;
        HANDLE thread = nullptr;
        DWORD threadId = 0;
    };
    static DWORD WINAPI Run(LPVOID box);

    std::vector<std::unique_ptr<Box>> boxes_;
};

}  // namespace nimla::win32
