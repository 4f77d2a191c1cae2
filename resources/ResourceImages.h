#pragma once
// The program's pictures by their resource numbers: the application icon 128,
// the button icons 130..164 and the background bitmap 159 (550 x 345, 24-bit).
#include <QIcon>
#include <QPixmap>

#include "resources/IconTable.h"

namespace nimla::ui {

inline constexpr int kApplicationIcon = resources::kApplicationIcon;
inline constexpr int kFirstButtonIcon = 130;
inline constexpr int kLastButtonIcon = 164;
inline constexpr int kRunningMarkIcon = 155;
inline constexpr int kBackgroundBitmap = resources::kBackgroundBitmap;

// Null icon for a number that is no icon resource.
QIcon ResourceIcon(int id);
// Null pixmap for a number that is no bitmap resource.
QPixmap ResourceBitmap(int id);

}  // namespace nimla::ui
