#pragma once
#include <windows.h>

#include "presentation/LayoutScaling.h"
#include "ui/DialogFontSettings.h"

namespace nimla::win32 {

// The layout scaler on the window's own children: every visible direct child
// moved in proportion to the client area since the last pass, the edges'
// rounding carried from pass to pass, small text controls kept at their
// height, and every one given the station's dialog font ("loginset.ini",
// read when the scaler is made). The rules are the shared arithmetic's.
class LayoutScaler {
public:
    LayoutScaler() = default;
    LayoutScaler(const LayoutScaler&) = delete;
    LayoutScaler& operator=(const LayoutScaler&) = delete;
    ~LayoutScaler();

    // Zero carries; the window's client size now is the reference.
    void Initialise(HWND dialog);
    // False before Initialise; a minimised (empty) client area changes nothing.
    bool Rescale();

private:
    static BOOL CALLBACK ScaleChild(HWND child, LPARAM self);
    HFONT DialogFont();

    HWND dialog_ = nullptr;
    SIZE reference_{};
    presentation::LayoutCarries carries_;
    presentation::ScaleRatios ratios_;
    int slot_ = 0;
    ui::DialogFontSettings fontSettings_;
    HFONT font_ = nullptr;
    bool fontCreated_ = false;
};

}  // namespace nimla::win32
