#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "presentation/DialogUnits.h"

namespace nimla {

// A dialog template as the resource compiler would hold it: the dialog's size
// and font, then its controls in creation order, positions in dialog units.
// The window is built from this table alone; nothing else repeats a position.
enum TemplateStyle : std::uint32_t {
    kStyleNone = 0,
    kStyleDisabled = 1u << 0,
    kStyleHidden = 1u << 1,
    kStyleEtchedFrame = 1u << 2,
    kStyleCentred = 1u << 3,
    kStyleMultiLine = 1u << 4,
    kStyleReadOnly = 1u << 5,
    kStyleVerticalScroll = 1u << 6,
    kStyleIcon = 1u << 7,
    kStyleDefaultButton = 1u << 8,
};

// Controls without an identifier of their own carry the resource compiler's
// "no identifier" value.
inline constexpr int kNoControlId = -1;

struct TemplateControl {
    int id;
    const char* windowClass;  // "Button", "Static", "Edit"
    std::uint32_t style;
    const char* text;  // GBK
    int x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    int id;
    int cx, cy;  // dialog units
    int pointSize;
    const char* face;   // GBK
    const char* title;  // GBK
    std::span<const TemplateControl> controls;

    const TemplateControl* Find(int controlId) const;
};

// 102: the main window. 100: the about box.
const DialogTemplate& MainWindowTemplate();
const DialogTemplate& AboutBoxTemplate();

// The conversion itself is the presentation arithmetic's, shared with the
// native window.
using presentation::DialogBaseUnits;
using presentation::DialogUnitsToPixels;
using presentation::PixelRect;

// Base units raised, where need be, so that every text control the template
// shows gets at least lineHeight pixels: the vertical unit of a face whose
// line is taller than its em would otherwise clip a text control drawn for
// the em. Only the vertical unit changes, and only as far as the lowest such
// control needs; hidden controls, icons and etched frames do not count.
DialogBaseUnits FitBaseUnitsToLine(const DialogTemplate& tpl, DialogBaseUnits units, int lineHeight);

}  // namespace nimla
