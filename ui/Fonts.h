#pragma once
// The station's texts name the faces "幼圆" and "宋体"; where those are not
// installed they map to an installed CJK face. Call once after the
// QApplication exists (the application does at start, the tests in setup).
#include <QString>

namespace nimla::ui {

// Returns the CJK family the two faces now map to ("" when none is installed).
QString InstallFontSubstitutions();

}  // namespace nimla::ui
