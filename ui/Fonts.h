#pragma once
// The station's texts name the faces "幼圆" and "宋体"; where those are not
// installed they map to an installed CJK face. Call once after the
// QApplication exists (the application does at start, the tests in setup).
#include <QString>

namespace nimla::ui {

// Returns the CJK family the two faces now map to ("" when none is installed).
QString InstallFontSubstitutions();

// The family a face is drawn with: the installed face it maps to, or the face
// itself. Fonts are made with this name: given the station's name, the
// toolkit looks it up in vain and asks the font system for that name's own
// fallbacks, once for every name, the mapped face's query again apart (about
// 8 M instructions of the window's start).
QString FaceFamily(const QString& face);

}  // namespace nimla::ui
