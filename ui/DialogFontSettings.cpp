/*
 * The constructor finds the ini file, takes face and size as text from it or from the defaults,
 * and hands both to SetFaceAndSize, the size by way of TextToInteger, so a later change to the
 * file shows only in a new object.
 */
#include "ui/DialogFontSettings.h"

#include <climits>
#include <string>

#include "platform/FixedText.h"
#include "platform/Files.h"
#include "platform/Profile.h"

namespace nimla::ui {

namespace {
constexpr char kSettingsFile[] = "loginset.ini";
constexpr char kSection[] = "DLGFONT";
constexpr char kDefaultFace[] = "幼圆";
}  // namespace

std::int32_t TextToInteger(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    // Tab to carriage return are codes 9 to 13, so line breaks are skipped too.
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping at 2147483648 after each digit keeps the next multiplication within long long
        // however long the text is; the one above INT_MAX lets "-2147483648" come out exact.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<std::int32_t>(value);
}

DialogFontSettings::DialogFontSettings() : m_pointSize(100)
{
    platform::CopyFixedText(m_faceName, kDefaultFace);

    // An unknown working directory would put the file at the file-system
    // root; there is no right place for it then, so the defaults stand.
    const std::string dir = platform::CurrentDirectory();
    std::string path;
    if (!dir.empty())
        path = platform::JoinPath(dir, kSettingsFile);

    char size[255] = {};
    char face[255] = {};
    if (path.empty()) {
        platform::CopyFixedText(size, "120");
        platform::CopyFixedText(face, kDefaultFace);
    } else {
        platform::ReadProfileString(kSection, "FONTSIZE", "120", size, sizeof size, path.c_str());
        platform::ReadProfileString(kSection, "FONTFOCENAME", kDefaultFace, face, sizeof face, path.c_str());
    }
    // Size text without leading digits gives 0 here, not 120.
    SetFaceAndSize(face, TextToInteger(size));
}

void DialogFontSettings::SetFaceAndSize(const char* faceName, std::int32_t pointSize)
{
    platform::CopyFixedText(m_faceName, faceName);
    m_pointSize = pointSize;
}

}  // namespace nimla::ui
