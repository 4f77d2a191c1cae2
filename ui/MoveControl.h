#pragma once
// The layout scaler: moves and resizes a dialog's visible children in
// proportion to its client area, carrying every edge's rounding error from one
// pass to the next, keeping small text controls at their height and giving
// every control the station's dialog font.
#include <QFont>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "presentation/LayoutScaling.h"
#include "ui/DialogFontSettings.h"

class QComboBox;

namespace nimla::ui {

// Dynamic property that carries a widget's Windows class name ("Static",
// "Edit", "Button", "ComboBox", ...). The dialog template sets it on every
// widget it creates; the scaler classifies controls by it, not by Qt type.
inline constexpr char kWindowsClassProperty[] = "nimlaWindowsClass";

using presentation::ControlKind;
using enum presentation::ControlKind;

// Sets kWindowsClassProperty on a widget.
void SetWindowsClass(QWidget* widget, const char* className);

class MoveControl {
public:
    static constexpr int kCarrySlots = presentation::LayoutCarries::kSlots;
    using Edge = presentation::LayoutCarries::Edge;
    static constexpr Edge Left = presentation::LayoutCarries::Left;
    static constexpr Edge Top = presentation::LayoutCarries::Top;
    static constexpr Edge Right = presentation::LayoutCarries::Right;
    static constexpr Edge Bottom = presentation::LayoutCarries::Bottom;

    MoveControl();  // reads the DialogFontSettings
    ~MoveControl();
    MoveControl(const MoveControl&) = delete;
    MoveControl& operator=(const MoveControl&) = delete;

    // Zero carries, enabled, no font yet; the dialog's client size is the reference.
    void Initialise(QWidget* dialog);

    // Rescales the visible children to the dialog's current client size.
    // 0 when not initialised or the dialog is gone, else 1 (also when a size is
    // 0 or less: nothing changes then, as while the window is minimised).
    // Children beyond the 500th visible one have no carry slot: they are scaled
    // by plain truncation, without carry.
    int Rescale();

    // Kind by the Windows class name, without regard to letter case; no
    // widget or an unknown name gives KindOther.
    static std::int32_t ClassifyControl(const QWidget* widget);

    // Sets the drop-down list's width to the widest item + a vertical scroll bar
    // + two 3-D edges and returns the list's extra height: character height + 5
    // for each of the first 10 items.
    static int FitComboDropDown(QComboBox* combo);

    // The list of a combo box drops extraHeight pixels below it; the box's own
    // height stays as scaled.
    static void DropListBelow(QComboBox* combo, int extraHeight);

    bool IsEnabled() const { return m_enabled; }
    bool FontCreated() const { return m_fontCreated; }
    const QFont& DialogFont() const { return m_dialogFont; }
    QSize ReferenceSize() const { return m_reference; }
    float Carry(Edge edge, int slot) const { return m_carries.Carry(edge, slot); }
    const DialogFontSettings& FontSettings() const { return m_fontSettings; }

private:
    class KindCache;
    void CreateDialogFont();

    presentation::LayoutCarries m_carries;
    QFont m_dialogFont;
    bool m_fontCreated = false;
    QPointer<QWidget> m_parent;
    QSize m_reference;
    bool m_enabled = false;
    DialogFontSettings m_fontSettings;
    std::unique_ptr<KindCache> m_kinds;
};

}  // namespace nimla::ui
