#pragma once
// The window styles a dialog template's entries stand for on Windows. The
// resource script generator writes them and the test driver checks the
// created windows against them, so the two cannot drift apart.
#include <cstdint>

#include "mainwindow/DialogTemplate.h"

namespace nimla::win32 {

struct DialogStyles {
    std::uint32_t style;
    std::uint32_t exStyle;
};

DialogStyles TemplateDialogStyles(const DialogTemplate& dialog);
std::uint32_t TemplateControlStyle(const TemplateControl& control);

// WS_VISIBLE, for the resource script writer, which needs no Windows header.
inline constexpr std::uint32_t kVisibleStyle = 0x10000000u;

}  // namespace nimla::win32
