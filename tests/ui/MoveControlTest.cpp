#include "ui/MoveControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

#include "tests/ui/QtTestEnvironment.h"
#include "ui/Fonts.h"

namespace nimla::ui {
namespace {

QWidget* AddControl(QWidget* parent, const char* className, QRect geometry)
{
    auto* w = new QWidget(parent);
    SetWindowsClass(w, className);
    w->setGeometry(geometry);
    return w;
}

// The names themselves are the presentation arithmetic's (its own tests);
// here: that the widget's class name property is what counts.
TEST(ClassifyControl, ByTheWidgetsWindowsClassName)
{
    QWidget w;
    SetWindowsClass(&w, "bUtToN");
    EXPECT_EQ(MoveControl::ClassifyControl(&w), KindButton);
    SetWindowsClass(&w, "SysListView32");
    EXPECT_EQ(MoveControl::ClassifyControl(&w), KindListView);
    EXPECT_EQ(MoveControl::ClassifyControl(nullptr), KindOther);
    // The toolkit type does not count: a push button without a class name.
    QPushButton button;
    EXPECT_EQ(MoveControl::ClassifyControl(&button), KindOther);
}

TEST(MoveControl, DoesNothingUntilInitialisedAndAfterTheDialogIsGone)
{
    MoveControl scaler;
    EXPECT_EQ(scaler.Rescale(), 0);
    auto dialog = std::make_unique<QDialog>();
    dialog->resize(100, 100);
    scaler.Initialise(dialog.get());
    EXPECT_EQ(scaler.Rescale(), 1);
    dialog.reset();
    EXPECT_EQ(scaler.Rescale(), 0);
}

TEST(MoveControl, TextControlHeightRule)
{
    // A known class font makes the measured height of "FON" plain to see.
    const QFont saved = QApplication::font();
    QFont classFont = saved;
    classFont.setPixelSize(16);
    QApplication::setFont(classFont);
    const int t = QFontMetrics(classFont).height();
    ASSERT_GT(t, 10);

    struct Case {
        const char* className;
        int height;
        QSize grownTo;
        int expectedHeight;
    };
    const Case cases[] = {
        {"Button", 40, {200, 200}, 40},     // under 50: kept when the window doubles
        {"Button", 50, {200, 200}, 100},    // 50 and more: scaled
        {"Static", 10, {100, 100}, t + 2},  // shorter than its text, even at ratio 1
        {"Edit", 10, {200, 200}, t + 2},
        {"ComboBox", 10, {200, 200}, 20},   // not a text control: scaled (no items)
        {"SysListView32", 40, {200, 200}, 80},
    };
    for (const Case& c : cases) {
        QDialog dialog;
        dialog.resize(100, 100);
        QWidget* control = AddControl(&dialog, c.className, QRect(10, 10, 30, c.height));
        MoveControl scaler;
        scaler.Initialise(&dialog);
        dialog.resize(c.grownTo);
        ASSERT_EQ(scaler.Rescale(), 1);
        EXPECT_EQ(control->height(), c.expectedHeight) << c.className << " " << c.height;
        EXPECT_EQ(control->y(), 10 * c.grownTo.height() / 100) << c.className;
    }

    // A text control at top 0 whose bottom is 0 stays as it is.
    QDialog dialog;
    dialog.resize(100, 100);
    QWidget* flat = AddControl(&dialog, "Static", QRect(5, 0, 30, 0));
    MoveControl scaler;
    scaler.Initialise(&dialog);
    scaler.Rescale();
    EXPECT_EQ(flat->geometry(), QRect(5, 0, 30, 0));
    QApplication::setFont(saved);
}

TEST(MoveControl, EachPassSeesTheClassNameAsItIsNow)
{
    // A 10-pixel "ComboBox" (no items) keeps its height at ratio 1; once it is
    // named a "Static" the text-control rule lifts it to the text height + 2.
    const QFont saved = QApplication::font();
    QFont classFont = saved;
    classFont.setPixelSize(16);
    QApplication::setFont(classFont);
    const int t = QFontMetrics(classFont).height();
    QDialog dialog;
    dialog.resize(100, 100);
    QWidget* control = AddControl(&dialog, "ComboBox", QRect(10, 10, 30, 10));
    MoveControl scaler;
    scaler.Initialise(&dialog);
    ASSERT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(control->height(), 10);
    SetWindowsClass(control, "Static");
    ASSERT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(control->height(), t + 2);
    // A control destroyed between passes is simply no longer there.
    delete control;
    QWidget* other = AddControl(&dialog, "Edit", QRect(10, 40, 30, 10));
    ASSERT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(other->height(), t + 2);
    QApplication::setFont(saved);
}

TEST(MoveControl, CarriesFollowEachControlAcrossPasses)
{
    QDialog dialog;
    dialog.resize(100, 100);
    auto* hidden = AddControl(&dialog, "SysListView32", QRect(50, 50, 10, 60));
    hidden->hide();
    QWidget* control = AddControl(&dialog, "SysListView32", QRect(3, 3, 10, 60));
    MoveControl scaler;
    scaler.Initialise(&dialog);

    dialog.resize(125, 125);  // ratio 1.25
    ASSERT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(control->x(), 3);
    // The hidden control takes no slot: the visible one is entry 0.
    EXPECT_FLOAT_EQ(scaler.Carry(MoveControl::Left, 0), 0.75f);
    EXPECT_EQ(hidden->geometry(), QRect(50, 50, 10, 60));

    dialog.resize(150, 150);  // ratio 1.2: 3.6 -> 3, carry 1.35 -> 4
    ASSERT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(control->x(), 4);
    EXPECT_NEAR(scaler.Carry(MoveControl::Left, 0), 0.35f, 1e-5);
    EXPECT_EQ(scaler.ReferenceSize(), QSize(150, 150));
}

TEST(MoveControl, MinimisedWindowChangesNothingAndRestoringMovesNothing)
{
    QDialog dialog;
    dialog.resize(300, 200);
    QWidget* control = AddControl(&dialog, "SysListView32", QRect(33, 21, 71, 90));
    MoveControl scaler;
    scaler.Initialise(&dialog);
    dialog.resize(0, 0);
    EXPECT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(control->geometry(), QRect(33, 21, 71, 90));
    EXPECT_EQ(scaler.ReferenceSize(), QSize(300, 200));
    dialog.resize(300, 200);
    EXPECT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(control->geometry(), QRect(33, 21, 71, 90));
}

TEST(MoveControl, ComboBoxListGetsTheHeightOfItsFirstTenItemsOnceWhateverThePasses)
{
    QDialog dialog;
    dialog.resize(200, 200);
    auto* combo = new QComboBox(&dialog);
    SetWindowsClass(combo, "ComboBox");
    combo->setGeometry(10, 10, 100, 24);
    for (int i = 0; i < 12; ++i)
        combo->addItem(i == 7 ? QStringLiteral("a much longer item than the others") : QStringLiteral("item"));
    MoveControl scaler;
    scaler.Initialise(&dialog);
    // Four passes at ratio 1: the box is where and as high as it was; the
    // extra height is the list's, and it is the same after every pass.
    for (int pass = 1; pass <= 4; ++pass) {
        ASSERT_EQ(scaler.Rescale(), 1);
        // The measurement uses the font the box carries: the dialog font by now.
        const QFontMetrics metrics(scaler.DialogFont());
        EXPECT_EQ(combo->geometry(), QRect(10, 10, 100, 24)) << "pass " << pass;
        EXPECT_EQ(combo->view()->minimumHeight(), 10 * (metrics.height() + 5)) << "pass " << pass;
        EXPECT_GT(combo->view()->minimumWidth(),
                  metrics.horizontalAdvance(QStringLiteral("a much longer item than the others")));
    }
    // Twice the size: the box's own height is scaled by the carry rule from
    // its own height, the list's stays what its items need.
    dialog.resize(400, 400);
    ASSERT_EQ(scaler.Rescale(), 1);
    EXPECT_EQ(combo->geometry(), QRect(20, 20, 200, 48));
    EXPECT_EQ(combo->view()->minimumHeight(), 10 * (QFontMetrics(scaler.DialogFont()).height() + 5));

    // The list really drops that far when it opens.
    dialog.show();
    combo->showPopup();
    QCoreApplication::processEvents();
    EXPECT_GE(combo->view()->height(), combo->view()->minimumHeight());
    combo->hidePopup();

    QComboBox empty;
    EXPECT_EQ(MoveControl::FitComboDropDown(&empty), 0);
    EXPECT_GT(empty.view()->minimumWidth(), 0);  // scroll bar and edges, even without items
    EXPECT_EQ(MoveControl::FitComboDropDown(nullptr), 0);
}

TEST(MoveControl, EveryVisibleControlGetsTheDialogFontFromTheSettings)
{
    test::ScopedWorkingDirectory cwd;
    cwd.WriteFile("loginset.ini", "[DLGFONT]\r\nFONTSIZE=90\r\n");
    QDialog dialog;
    dialog.resize(100, 100);
    QWidget* shown = AddControl(&dialog, "Static", QRect(0, 0, 10, 10));
    QWidget* hidden = AddControl(&dialog, "Static", QRect(0, 0, 10, 10));
    hidden->hide();
    MoveControl scaler;
    EXPECT_FALSE(scaler.FontCreated());
    scaler.Initialise(&dialog);
    scaler.Rescale();
    ASSERT_TRUE(scaler.FontCreated());
    EXPECT_DOUBLE_EQ(shown->font().pointSizeF(), 9.0);
    EXPECT_EQ(shown->font().family(), FaceFamily(QStringLiteral(u"幼圆")));
    EXPECT_NE(hidden->font().family(), shown->font().family());
}

TEST(MoveControl, ControlsBeyondTheFiveHundredthAreScaledWithoutCarry)
{
    QDialog dialog;
    dialog.resize(100, 100);
    std::vector<QWidget*> controls;
    for (int i = 0; i < MoveControl::kCarrySlots + 1; ++i)
        controls.push_back(AddControl(&dialog, "SysListView32", QRect(3, 3, 10, 60)));
    MoveControl scaler;
    scaler.Initialise(&dialog);
    dialog.resize(125, 125);
    scaler.Rescale();
    dialog.resize(150, 150);
    scaler.Rescale();
    EXPECT_EQ(controls[0]->x(), 4);
    EXPECT_EQ(controls[MoveControl::kCarrySlots - 1]->x(), 4);
    EXPECT_EQ(controls[MoveControl::kCarrySlots]->x(), 3);
}

}  // namespace
}  // namespace nimla::ui
