#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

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

// Dialog base units: the dialog font's average character width and its height
// in pixels. A dialog unit is a quarter of the first horizontally and an
// eighth of the second vertically.
struct DialogBaseUnits {
    int x;
    int y;
};

struct PixelRect {
    int x, y, width, height;
    bool operator==(const PixelRect&) const = default;
};

// Base units raised, where need be, so that every text control the template
// shows gets at least lineHeight pixels: the vertical unit of a face whose
// line is taller than its em would otherwise clip a text control drawn for
// the em. Only the vertical unit changes, and only as far as the lowest such
// control needs; hidden controls, icons and etched frames do not count.
DialogBaseUnits FitBaseUnitsToLine(const DialogTemplate& tpl, DialogBaseUnits units, int lineHeight);

// Each of position and size is converted on its own, rounded as the system's
// MulDiv rounds (half away from zero).
PixelRect DialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits units);

}  // namespace nimla
