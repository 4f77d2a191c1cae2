#include "win32/TemplateStyles.h"

#include <windows.h>

#include <cstring>

namespace nimla::win32 {

DialogStyles TemplateDialogStyles(const DialogTemplate& dialog)
{
    // 102 is a popup without caption bar, visible when created and shown in
    // the task bar; its window menu carries the about box. The thin border is
    // added at initialisation, where the command line decides it. Every other
    // template is a modal box with a caption.
    if (dialog.id == 102)
        return {DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_APPWINDOW};
    return {DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0};
}

std::uint32_t TemplateControlStyle(const TemplateControl& control)
{
    std::uint32_t style = WS_CHILD;
    if (!(control.style & kStyleHidden))
        style |= WS_VISIBLE;
    if (control.style & kStyleDisabled)
        style |= WS_DISABLED;
    if (std::strcmp(control.windowClass, "Button") == 0) {
        style |= WS_TABSTOP | ((control.style & kStyleDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    } else if (std::strcmp(control.windowClass, "Edit") == 0) {
        style |= WS_BORDER | WS_TABSTOP;
        if (control.style & kStyleMultiLine)
            style |= ES_MULTILINE;
        if (control.style & kStyleReadOnly)
            style |= ES_READONLY;
        if (control.style & kStyleVerticalScroll)
            style |= WS_VSCROLL;
    } else if (std::strcmp(control.windowClass, "Static") == 0) {
        if (control.style & kStyleEtchedFrame)
            style |= SS_ETCHEDFRAME;
        else if (control.style & kStyleIcon)
            style |= SS_ICON;
        else if (control.style & kStyleCentred)
            style |= SS_CENTER;
    }
    return style;
}

}  // namespace nimla::win32
