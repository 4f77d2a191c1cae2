/*
 * Holds the layouts of the main window and the about box as constant tables in dialog units and
 * hands them out by reference. Find looks a control up by its id, and FitBaseUnitsToLine adapts
 * the vertical base unit to a text line's height before a caller converts units to pixels.
 */
#include "mainwindow/DialogTemplate.h"

#include <array>
#include <string_view>

namespace nimla {

namespace {

constexpr std::uint32_t kButton = kStyleNone;

// Columns end in x, y, width and height. The left column steps by the button height, 6, 31, 56 and
// so on to 331; hidden 1016 keeps its place at 306, so 1021 stays below the gap.
constexpr std::array<TemplateControl, 23> kMainControls{{
    {1001, "Button", kButton, "力矩校准", 5, 6, 110, 25},
    {1003, "Button", kButton, "损耗测试", 5, 31, 110, 25},
    {1004, "Button", kButton, "加载滑行", 5, 56, 110, 25},
    {1005, "Button", kButton, "检测工具", 5, 81, 110, 25},
    {1006, "Button", kButton, "废气校准", 5, 106, 110, 25},
    {1007, "Button", kButton, "流量校准", 5, 131, 110, 25},
    {1010, "Button", kButton, "烟度校准", 5, 156, 110, 25},
    {1011, "Button", kButton, "设备预热", 5, 181, 110, 25},
    {1012, "Button", kButton, "举升器升", 5, 206, 110, 25},
    {1013, "Button", kButton, "举升器降", 5, 231, 110, 25},
    {1018, "Button", kButton, "紧急停止", 5, 256, 110, 25},
    {1008, "Button", kStyleDisabled, "备用功能", 5, 281, 110, 25},
    {1016, "Button", kStyleHidden | kStyleDisabled, "备用功能", 5, 306, 110, 25},
    {1021, "Button", kButton, "初始化", 5, 331, 110, 25},
    {1015, "Button", kButton, "", 512, 370, 52, 19},
    {1009, "Static", kStyleEtchedFrame, "", 119, 33, 445, 334},
    {1020, "Static", kStyleCentred, "", 119, 2, 444, 30},
    {1019, "Static", kStyleCentred, "", 3, 372, 114, 15},
    {1014, "Static", kStyleNone, "", 118, 372, 349, 15},
    {1017, "Edit", kStyleMultiLine | kStyleReadOnly | kStyleVerticalScroll, "", 468, 372, 42, 15},
    {1002, "Static", kStyleCentred | kStyleHidden, "NIMLA--系统标定管理", 411, 355, 21, 8},
    {kNoControlId, "Static", kStyleEtchedFrame, "", 3, 2, 115, 365},
    {kNoControlId, "Static", kStyleEtchedFrame, "", 0, 0, 566, 391},
}};

// The about box: the application icon, the product line, one line of our own
// and the OK button.
constexpr std::array<TemplateControl, 4> kAboutControls{{
    {kNoControlId, "Static", kStyleIcon, "", 11, 17, 20, 20},
    {kNoControlId, "Static", kStyleNone, "NimlaCalibManager 1.0 版", 40, 10, 119, 8},
    {kNoControlId, "Static", kStyleNone, "标定检测设备组件管理", 40, 25, 119, 8},
    {1, "Button", kStyleDefaultButton, "确定", 178, 7, 50, 14},
}};

const DialogTemplate kMainWindow{102, 567, 391, 9, "宋体", "", kMainControls};
const DialogTemplate kAboutBox{100, 235, 55, 9, "宋体", "关于 NimlaCalibManager", kAboutControls};

}  // namespace

const TemplateControl* DialogTemplate::Find(int controlId) const
{
    // Several entries share kNoControlId, so asking for it gives nullptr instead of whichever
    // frame or label comes first.
    for (const TemplateControl& control : controls)
        if (control.id == controlId && controlId != kNoControlId)
            return &control;
    return nullptr;
}

const DialogTemplate& MainWindowTemplate() { return kMainWindow; }
const DialogTemplate& AboutBoxTemplate() { return kAboutBox; }

// Works on a copy of the units and changes only y; each fitted control starts from the value the
// previous one left.
DialogBaseUnits FitBaseUnitsToLine(const DialogTemplate& tpl, DialogBaseUnits units, int lineHeight)
{
    for (const TemplateControl& c : tpl.controls) {
        // Hidden controls, icons and frames show no line of text, so their heights must not count.
        // In the main window this leaves out 1002, 8 units high, and the fit rests on 1020, 1019
        // and 1014 with heights 30, 15 and 15.
        if (c.style & (kStyleHidden | kStyleIcon | kStyleEtchedFrame))
            continue;
        if (std::string_view(c.windowClass) != "Static" || c.cy <= 0)
            continue;
        units.y = presentation::FitVerticalUnitToLine(units.y, c.cy, lineHeight);
    }
    return units;
}

}  // namespace nimla
