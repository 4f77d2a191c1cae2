#include <gtest/gtest.h>

#include <set>

#include "mainwindow/DialogTemplate.h"

namespace nimla {
namespace {

TEST(DialogUnits, TheVerticalUnitRisesOnlyWhereATextControlWouldClipTheFacesLine)
{
    struct Case {
        const char* name;
        const DialogTemplate& tpl;
        DialogBaseUnits fromFace;
        int lineHeight;
        DialogBaseUnits expected;
    };
    const Case cases[] = {
        // The substitute face: 12-pixel em, 16-pixel line. The main window's
        // 15-unit lines hold it at 12 (22 pixels); the about box's 8-unit
        // lines need 16.
        {"main window", MainWindowTemplate(), {6, 12}, 16, {6, 12}},
        {"about box", AboutBoxTemplate(), {6, 12}, 16, {6, 16}},
        // The stations' own face: line and em both 12.
        {"about box, em face", AboutBoxTemplate(), {6, 12}, 12, {6, 12}},
        {"about box, 17-pixel line", AboutBoxTemplate(), {6, 12}, 17, {6, 17}},
        // A line taller than the main window's 15-unit controls can hold.
        {"main window, 24-pixel line", MainWindowTemplate(), {6, 12}, 24, {6, 13}},
    };
    for (const Case& c : cases) {
        const DialogBaseUnits got = FitBaseUnitsToLine(c.tpl, c.fromFace, c.lineHeight);
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
    }
    // So the main window stays 851 x 587 with the substitute face.
    const DialogBaseUnits main = FitBaseUnitsToLine(MainWindowTemplate(), {6, 12}, 16);
    EXPECT_EQ(DialogUnitsToPixels(0, 0, 567, 391, main), (PixelRect{0, 0, 851, 587}));
}

TEST(DialogTemplates, MainWindowControlsAreUniqueAndInsideTheDialog)
{
    const DialogTemplate& main = MainWindowTemplate();
    EXPECT_EQ(main.id, 102);
    std::set<int> ids;
    for (const TemplateControl& c : main.controls) {
        if (c.id != kNoControlId) {
            EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        }
        EXPECT_LE(c.x + c.cx, main.cx) << c.id;
        EXPECT_LE(c.y + c.cy, main.cy) << c.id;
    }
    EXPECT_EQ(ids.size(), 21u);
    ASSERT_NE(main.Find(1008), nullptr);
    EXPECT_TRUE(main.Find(1008)->style & kStyleDisabled);
    EXPECT_TRUE(main.Find(1016)->style & kStyleHidden);
    EXPECT_EQ(main.Find(kNoControlId), nullptr);
}

}  // namespace
}  // namespace nimla
