#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "win32/Background.h"

namespace nimla::win32 {

// The host area's scrolling credits: static 1009 drawn by us. The text split
// into lines at a delimiter moves up one pixel per tick of the control's own
// timer (150) and starts again from the bottom once the last line has left
// the top; transparent over the window's background or on its own colour,
// with the background colour fading in at the top and bottom edges in
// gradient mode 4. The arithmetic is the shared one the Qt window uses.
class CreditsStatic {
public:
    enum Speed { Slow = 0, Middle = 1, Fast = 2 };

    CreditsStatic() = default;
    CreditsStatic(const CreditsStatic&) = delete;
    CreditsStatic& operator=(const CreditsStatic&) = delete;
    ~CreditsStatic();

    bool Attach(HWND control, const Background* background);

    void SetCredits(const char* gbkText, char lineDelimiter);
    // Chooses the speed; a nonzero intervalMs also changes that speed's value.
    void SetSpeed(Speed selection, int intervalMs = 0);
    void SetBackgroundColour(COLORREF colour);
    void SetTransparent(bool transparent);
    void SetGradient(int mode);
    void StartScrolling();
    void StopScrolling();

private:
    static LRESULT CALLBACK Proc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    void Step();
    void Paint(HDC dc) const;
    void DrawContent(HDC dc, int width, int height) const;
    int LineHeight(HDC dc) const;
    void Repaint() const;

    HWND control_ = nullptr;
    const Background* background_ = nullptr;
    std::vector<std::string> lines_;
    int intervals_[3] = {};
    Speed speed_ = Middle;
    int offset_ = 0;
    bool scrolling_ = false;
    COLORREF backgroundColour_ = 0;
    bool transparent_ = false;
    int gradient_ = 0;
};

}  // namespace nimla::win32
