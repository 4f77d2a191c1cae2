#pragma once
// What the accessibility tree leaves out: decoration (the etched frames, the
// window's border) that an operator's reader would otherwise announce among
// the controls.
class QWidget;

namespace nimla::ui {

// The widget and everything in it drop out of its parent's accessible
// children, where the parent is a skinned dialog (BDialog); it stays on
// screen as it was.
void HideFromAccessibleTree(QWidget* widget);
bool IsHiddenFromAccessibleTree(const QWidget* widget);

// Installed by the skinned dialog base before its first interface is asked
// for; once per program.
void InstallAccessibleTreeRules();

}  // namespace nimla::ui
