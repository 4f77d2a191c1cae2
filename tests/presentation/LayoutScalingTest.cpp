#include "presentation/LayoutScaling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimla::presentation {
namespace {

TEST(CarryRule, TruncatesAndCarriesTheFractionUntilItExceedsOne)
{
    struct Case {
        int v;
        float r;
        float carryIn;
        int expected;
        float carryOut;
    };
    const Case cases[] = {
        {3, 1.25f, 0.0f, 3, 0.75f},     // 3.75 -> 3, 0.75 carried
        {3, 1.25f, 0.25f, 3, 1.0f},     // exactly 1.0: no correction
        {3, 1.25f, 0.75f, 4, 0.5f},     // 1.5: one pixel more
        {-3, 1.25f, -0.5f, -4, -0.25f}, // negative edges move the other way
        {100, 1.0f, 0.0f, 100, 0.0f},
        {7, 0.5f, 0.9f, 4, 0.4f},       // 3.5 -> 3; carry 1.4 -> 4
        {3, 1.25f, 2.5f, 6, 0.25f},     // a carry of 3.25 gives its whole 3 at once
    };
    for (const Case& c : cases) {
        float carry = c.carryIn;
        EXPECT_EQ(CarryRule(c.v, c.r, carry), c.expected) << c.v << " x " << c.r << " + " << c.carryIn;
        EXPECT_FLOAT_EQ(carry, c.carryOut) << c.v << " x " << c.r << " + " << c.carryIn;
    }
}

TEST(CarryRule, TheTruncatedProductIsTakenInExtendedPrecision)
{
    // 0.7f is 0.699999988...: 10 x 0.7f is 6.99999988, truncated to 6 in
    // extended precision, while the single-precision product rounds to 7.0
    // and leaves a carry of a whole 1.0 (no correction yet).
    float carry = 0.0f;
    EXPECT_EQ(CarryRule(10, 0.7f, carry), 6);
    EXPECT_FLOAT_EQ(carry, 1.0f);
    // The next pass with the same fraction tips it over: 2.0 carried, two
    // pixels more. A product left wider than a float (the 32-bit x87 unit's
    // habit) would carry 0.99999988 and give 7 here.
    EXPECT_EQ(CarryRule(10, 0.7f, carry), 8);
    EXPECT_FLOAT_EQ(carry, 0.0f);
}

TEST(ClassifyWindowClass, ByNameWithoutRegardToCase)
{
    struct Case {
        std::string name;
        std::int32_t kind;
    };
    const Case cases[] = {
        {"Static", KindStatic},          {"EDIT", KindEdit},
        {"bUtToN", KindButton},          {"combobox", KindComboBox},
        {"SysListView32", KindListView}, {"sysipaddress32", KindIpAddress},
        {"Buttons", KindOther},          {"", KindOther},
        {"Butto", KindOther},            {"Static" + std::string(200, ' '), KindOther},
        // Only the first 99 characters count: a longer name never matches
        // one of the table, however it ends.
        {std::string(99, 'x') + "Static", KindOther},
        // Letters only are folded: '@' is not '`'.
        {"St@tic", KindOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyWindowClass(c.name), c.kind) << c.name;
}

TEST(RatiosBetween, NoPassWhileAnySizeIsEmpty)
{
    struct Case {
        int oldW, oldH, newW, newH;
        bool scales;
        float rx, ry;
    };
    const Case cases[] = {
        {100, 200, 125, 300, true, 1.25f, 1.5f},
        {100, 200, 0, 0, false, 0, 0},  // minimised
        {0, 200, 100, 200, false, 0, 0},
        {100, -1, 100, 200, false, 0, 0},
        {300, 200, 300, 200, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ScaleRatios r;
        ASSERT_EQ(RatiosBetween(c.oldW, c.oldH, c.newW, c.newH, r), c.scales) << c.newW << "x" << c.newH;
        if (c.scales) {
            EXPECT_FLOAT_EQ(r.rx, c.rx);
            EXPECT_FLOAT_EQ(r.ry, c.ry);
        }
    }
}

TEST(LayoutCarries, HeightRulesPerKind)
{
    // Text height 16 wherever it is asked for.
    struct Case {
        std::int32_t kind;
        ControlRect from;
        float ratio;
        ControlRect expected;
        bool measures;
    };
    const Case cases[] = {
        {KindButton, {10, 10, 40, 50}, 2.0f, {20, 20, 80, 60}, true},      // 40 high: kept
        {KindButton, {10, 10, 40, 60}, 2.0f, {20, 20, 80, 120}, false},    // 50 high: scaled
        {KindStatic, {10, 10, 40, 20}, 1.0f, {10, 10, 40, 28}, true},      // 10 < 16: 16 + 2, even at 1
        {KindEdit, {10, 10, 40, 20}, 2.0f, {20, 20, 80, 38}, true},
        {KindStatic, {10, 10, 40, 30}, 1.0f, {10, 10, 40, 30}, true},      // 20 >= 16: kept as it is
        {KindStatic, {5, 0, 35, 0}, 1.0f, {5, 0, 35, 0}, false},           // top 0, bottom 0: no measuring
        {KindComboBox, {10, 10, 110, 34}, 2.0f, {20, 20, 220, 68}, false}, // the box: scaled, no list height
        {KindListView, {10, 10, 40, 50}, 2.0f, {20, 20, 80, 100}, false},
        {KindOther, {10, 10, 40, 20}, 2.0f, {20, 20, 80, 40}, false},
    };
    for (const Case& c : cases) {
        LayoutCarries carries;
        int asked = 0;
        const ControlRect got = carries.ScaleControl(0, c.from, {c.ratio, c.ratio}, c.kind, [&] {
            ++asked;
            return 16;
        });
        EXPECT_EQ(got, c.expected) << "kind " << c.kind << ", " << c.from.bottom - c.from.top << " high";
        EXPECT_EQ(asked > 0, c.measures) << "kind " << c.kind;
    }
}

TEST(LayoutCarries, EachSlotKeepsItsOwnCarriesAcrossPassesAndResetClearsThem)
{
    LayoutCarries carries;
    const auto none = [] { return 0; };
    ControlRect r{3, 3, 13, 63};
    // Slot 0 at 1.25: left 3.75 -> 3, 0.75 carried.
    r = carries.ScaleControl(0, r, {1.25f, 1.25f}, KindListView, none);
    EXPECT_EQ(r.left, 3);
    EXPECT_FLOAT_EQ(carries.Carry(LayoutCarries::Left, 0), 0.75f);
    EXPECT_FLOAT_EQ(carries.Carry(LayoutCarries::Left, 1), 0.0f);
    // Then 1.2: 3.6 -> 3, carry 1.35 -> 4.
    r = carries.ScaleControl(0, r, {1.2f, 1.2f}, KindListView, none);
    EXPECT_EQ(r.left, 4);
    EXPECT_NEAR(carries.Carry(LayoutCarries::Left, 0), 0.35f, 1e-5);
    // The bottom of a kept-height control takes no carry.
    carries.ScaleControl(1, {3, 3, 13, 13}, {1.25f, 1.25f}, KindStatic, none);
    EXPECT_FLOAT_EQ(carries.Carry(LayoutCarries::Bottom, 1), 0.0f);
    EXPECT_FLOAT_EQ(carries.Carry(LayoutCarries::Top, 1), 0.75f);
    carries.Reset();
    EXPECT_FLOAT_EQ(carries.Carry(LayoutCarries::Left, 0), 0.0f);
    EXPECT_FLOAT_EQ(carries.Carry(LayoutCarries::Top, 1), 0.0f);
}

TEST(LayoutCarries, ControlsBeyondTheLastSlotAreScaledWithoutCarry)
{
    LayoutCarries carries;
    const auto none = [] { return 0; };
    for (int slot : {LayoutCarries::kSlots - 1, LayoutCarries::kSlots, LayoutCarries::kSlots + 7}) {
        ControlRect r = carries.ScaleControl(slot, {3, 3, 13, 63}, {1.25f, 1.25f}, KindListView, none);
        r = carries.ScaleControl(slot, r, {1.2f, 1.2f}, KindListView, none);
        EXPECT_EQ(r.left, slot < LayoutCarries::kSlots ? 4 : 3) << slot;
        EXPECT_NEAR(carries.Carry(LayoutCarries::Left, slot), slot < LayoutCarries::kSlots ? 0.35f : 0.0f, 1e-5)
            << slot;
    }
}

TEST(FitComboDropDown, WidestItemPlusScrollBarAndEdgesAndTenItemsOfHeight)
{
    struct Case {
        const char* name;
        std::vector<int> widths;
        int expectedWidth;
        int expectedExtra;
    };
    // Average character width 7, character height 16, scroll bar 17, edge 2.
    const Case cases[] = {
        {"12 items", {30, 44, 12, 80, 5, 5, 5, 5, 5, 5, 5, 90}, 90 + 7 + 17 + 4, 10 * (16 + 5)},
        {"3 items", {10, 60, 20}, 60 + 7 + 17 + 4, 3 * 21},
        {"no items", {}, 17 + 4, 0},  // width set even without items
    };
    for (const Case& c : cases) {
        const DropDownSize size = FitComboDropDown(c.widths, 7, 16, 17, 2);
        EXPECT_EQ(size.width, c.expectedWidth) << c.name;
        EXPECT_EQ(size.extraHeight, c.expectedExtra) << c.name;
    }
}

}  // namespace
}  // namespace nimla::presentation
