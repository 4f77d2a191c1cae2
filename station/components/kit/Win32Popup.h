#pragma once
#include <windows.h>

#include <string>

#include "components/ComponentRect.h"

// The frame every Win32 screen of the demo components runs in: a frameless
// dialog from a template made in memory (DialogBoxIndirectParamA), covering
// the host rectangle (screen coordinates) on top of the manager's window,
// which it owns and so keeps disabled while the dialog's own loop runs inside
// the component's call. The screen's controls are made by the subclass when
// the dialog starts; texts are GBK (the "A" calls, code page 936).

namespace nimla::station::win32kit {

class Popup {
public:
    virtual ~Popup();
    // The dialog's result: what Finish was given.
    INT_PTR Run(const std::string& title, const ComponentRect& rect);
    // The running dialog, nullptr before and after Run.
    HWND Dialog() const { return dialog_; }

protected:
    Popup();
    virtual void OnCreate(int width, int height) = 0;
    // True when the command was one of the screen's own.
    virtual bool OnCommand(int id) = 0;
    virtual void OnTimer(UINT_PTR) {}
    // The text colour of a static control.
    virtual COLORREF TextColour(HWND) const { return RGB(0, 0, 0); }

    HWND Add(const char* windowClass, const std::string& text, DWORD style, int id, int x, int y, int width,
             int height, HFONT font, DWORD exStyle = 0);
    void Finish(INT_PTR result);

    HFONT normal_ = nullptr;
    HFONT large_ = nullptr;
    HFONT heading_ = nullptr;

private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void PaintBorder();

    HWND dialog_ = nullptr;
    std::string title_;
    ComponentRect rect_{};
    HBRUSH background_ = nullptr;
    HBRUSH border_ = nullptr;
};

// The window a component's screen or message box belongs over: the calling
// thread's active window (the manager's, whose button started the call), else
// its first shown top-level window; nullptr for a host with no window.
HWND HostWindow();

// "\n" line ends as an edit control wants them ("\r\n").
std::string WithCrLf(const std::string& text);

}  // namespace nimla::station::win32kit
