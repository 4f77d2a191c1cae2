#pragma once
// The station's choice of dialog font: "loginset.ini" in the process's current
// working directory (not the program's directory), section "DLGFONT".
#include <cstdint>

namespace nimla::ui {

class DialogFontSettings {
public:
    static constexpr int kFaceNameWidth = 30;  // 29 bytes and the terminator

    // Reads the file at once: FONTSIZE (tenths of a point, default "120") and
    // FONTFOCENAME (default "幼圆"). Missing file, section or keys give the defaults.
    DialogFontSettings();

    // Keeps at most the first 29 bytes of faceName (a double-byte character
    // that does not fit whole is left out) and the size.
    void SetFaceAndSize(const char* faceName, std::int32_t pointSize);

    std::int32_t PointSize() const { return m_pointSize; }  // tenths of a point
    const char* FaceName() const { return m_faceName; }     // GBK

private:
    std::int32_t m_pointSize;
    char m_faceName[kFaceNameWidth];
};

// Leading blanks, an optional sign and the leading digits; 0 when there are no
// digits; out-of-range values saturate.
std::int32_t TextToInteger(const char* text);

}  // namespace nimla::ui
