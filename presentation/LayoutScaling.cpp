/*
 * Sorts window classes into kinds, forms the ratios of a resize, sizes combo box lists and holds
 * the carried rounding fractions. Kind and ratios are inputs to ScaleControl in the header, which
 * updates the carries of the slot it is given. Those carries last from pass to pass until Reset.
 */
#include "presentation/LayoutScaling.h"

#include "presentation/SinglePrecision.h"

namespace nimla::presentation {

namespace {

struct ClassName {
    std::string_view name;
    std::int32_t kind;
};

constexpr ClassName kClassNames[] = {
    {"Static", KindStatic},     {"Edit", KindEdit},           {"Button", KindButton},
    {"ComboBox", KindComboBox}, {"SysListView32", KindListView}, {"SysIPAddress32", KindIpAddress},
};

constexpr std::size_t kClassNameLimit = 99;

// Window class names are ASCII; the comparison folds ASCII letters only.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameClassName(std::string_view a, std::string_view b)
{
    // Equal lengths keep the index into b in range below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

}  // namespace

std::int32_t ClassifyWindowClass(std::string_view className)
{
    const std::string_view name = className.substr(0, kClassNameLimit);
    for (const ClassName& entry : kClassNames)
        if (SameClassName(name, entry.name))
            return entry.kind;
    return KindOther;
}

bool RatiosBetween(int oldWidth, int oldHeight, int newWidth, int newHeight, ScaleRatios& out)
{
    // On failure out is left untouched, so the caller must check the result before using it.
    if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0)
        return false;
    out.rx = Single(static_cast<float>(newWidth) / static_cast<float>(oldWidth));
    out.ry = Single(static_cast<float>(newHeight) / static_cast<float>(oldHeight));
    return true;
}

DropDownSize FitComboDropDown(std::span<const int> itemTextWidths, int averageCharWidth, int charHeight,
                              int scrollBarWidth, int edgeWidth)
{
    DropDownSize size;
    int widest = 0;
    for (std::size_t i = 0; i < itemTextWidths.size(); ++i) {
        const int width = itemTextWidths[i] + averageCharWidth;
        if (width > widest)
            widest = width;
        // Every item counts towards the width, but height stops growing after ten: 12 items with
        // charHeight 16 add 10 * 21 = 210.
        if (i < 10)
            size.extraHeight += charHeight + 5;
    }
    size.width = widest + scrollBarWidth + 2 * edgeWidth;
    return size;
}

void LayoutCarries::Reset()
{
    for (auto& table : carries_)
        table.fill(0.0f);
}

float LayoutCarries::Carry(Edge edge, int slot) const
{
    // An out-of-range slot reads as 0, matching the scratch carry ScaleControl uses for it.
    if (slot < 0 || slot >= kSlots)
        return 0.0f;
    return carries_[edge][static_cast<std::size_t>(slot)];
}

}  // namespace nimla::presentation
