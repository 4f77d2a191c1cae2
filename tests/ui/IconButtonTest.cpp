/*
 * Exercises IconButton through what it paints and what it reports: rendered images are searched
 * for exact colours or compared whole with a reference picture, and event filters count paints and
 * look checks. Hovering is simulated by sending enter and leave events straight to the button.
 * Where painting depends on the event loop, the tests first let pending events run, then change
 * the button, and run the loop again before they look at the counts.
 */
#include "ui/IconButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "tests/ui/QtTestEnvironment.h"
#include "ui/Colour.h"

namespace nimla::ui {
namespace {

// One flat colour over the whole icon lets a single pixel at its centre tell which icon was drawn.
QIcon Solid(QColor colour)
{
    QPixmap pixmap(IconButton::kIconSize, IconButton::kIconSize);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Sends the event synchronously, so the hover state can be checked as soon as this returns,
// wherever the real pointer is.
void Hover(QWidget& w, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&w, &leave);
    }
}

TEST(IconButton, ActiveBackgroundOffsetIsClampedPerChannel)
{
    struct Case {
        QColor base;
        int offset;
        QColor expected;
    };
    // For example 250 + 30 = 280 stops at 255 and 10 - 30 = -20 stops at 0, while the other
    // channels take the full offset.
    const Case cases[] = {
        {{250, 100, 0}, 30, {255, 130, 30}},
        {{10, 200, 240}, -30, {0, 170, 210}},
        {{240, 240, 240}, 30, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        QWidget parent;
        QPalette pal = parent.palette();
        // The button is given no colour of its own, so its base colour has to arrive through the
        // parent's palette.
        pal.setColor(QPalette::Button, c.base);
        parent.setPalette(pal);
        IconButton button(&parent);
        button.SetActiveBackgroundOffset(c.offset);
        EXPECT_EQ(button.ActiveBackgroundColour(), c.expected) << c.base.name().toStdString();
        EXPECT_EQ(button.InactiveBackgroundColour(), c.base);
    }
}

TEST(IconButton, ShowsTheHoverIconAndColourOnlyUnderTheMouse)
{
    IconButton button;
    button.resize(200, 40);
    QFont big = button.font();
    big.setPixelSize(24);
    // Without smoothing the glyph pixels carry the pen colour itself; blended edge pixels would
    // not match the exact colours searched for below.
    big.setStyleStrategy(QFont::NoAntialias);
    button.setFont(big);
    button.SetCaption("MMMM");
    // The hover icon comes first and the normal icon second, so red is expected under the mouse
    // and green otherwise.
    button.SetIcons(Solid(Qt::red), Solid(Qt::green));
    button.SetActiveForegroundColour(Rgb(200, 128, 0));
    button.DrawBorder(false);
    // The icon starts 4 pixels from the left edge and is centred vertically, 20 being half of the
    // height of 40.
    const QPoint iconCentre(4 + IconButton::kIconSize / 2, 20);
    const QColor hoverText(200, 128, 0);

    QImage image = test::Render(button);
    EXPECT_EQ(QColor(image.pixel(iconCentre)), QColor(Qt::green));
    EXPECT_TRUE(test::BoundsOf(image, hoverText).isNull());

    Hover(button, true);
    ASSERT_TRUE(button.IsHovered());
    image = test::Render(button);
    EXPECT_EQ(QColor(image.pixel(iconCentre)), QColor(Qt::red));
    EXPECT_FALSE(test::BoundsOf(image, hoverText).isNull());

    Hover(button, false);
    image = test::Render(button);
    EXPECT_EQ(QColor(image.pixel(iconCentre)), QColor(Qt::green));

    // A disabled button never shows the hover look.
    Hover(button, true);
    // No leave event is sent here: disabling alone has to end the hover state.
    button.setEnabled(false);
    EXPECT_FALSE(button.IsHovered());
}

TEST(IconButton, CaptionTakesTheWindowTextColourAndGreysWhenDisabled)
{
    // The window sets its blue control text after its buttons exist.
    QWidget window;
    IconButton button(&window);
    button.resize(200, 40);
    QFont big = button.font();
    big.setPixelSize(24);
    big.setStyleStrategy(QFont::NoAntialias);
    button.setFont(big);
    button.SetCaption("MMMM");
    button.DrawBorder(false);
    QPalette colours = window.palette();
    const QColor blue(0, 0, 255);
    colours.setColor(QPalette::ButtonText, blue);
    // The button already exists, so it must follow the later palette change; a text colour copied
    // at construction would miss the blue.
    window.setPalette(colours);
    const QColor grey(128, 128, 128);

    QImage image = test::Render(button);
    EXPECT_FALSE(test::BoundsOf(image, blue).isNull());
    EXPECT_TRUE(test::BoundsOf(image, grey).isNull());

    button.setEnabled(false);
    image = test::Render(button);
    EXPECT_TRUE(test::BoundsOf(image, blue).isNull());
    EXPECT_FALSE(test::BoundsOf(image, grey).isNull());
}

// The caption as the toolkit itself draws a centred single line into the
// area the button gives it: the button without caption, then drawText.
QImage CaptionDrawnByTheToolkit(IconButton& button)
{
    // The caption is taken away only while the background is rendered and is put back before
    // returning, so the button ends up with the text it came with.
    const QString caption = button.text();
    button.setText(QString());
    QImage expected = test::Render(button);
    button.setText(caption);
    QPainter painter(&expected);
    painter.setFont(button.font());
    // Only the normal and the disabled colour are handled, so the button must not be hovered when
    // this is called.
    painter.setPen(button.isEnabled() ? button.InactiveForegroundColour() : QColor(128, 128, 128));
    // Leaves 4 pixels free on each side, so a button 60 wide gives the text 52. Longer text is
    // clipped at both ends because it is centred, and the single-line flag keeps a newline from
    // starting a second line.
    painter.drawText(QRect(4, 0, button.width() - 8, button.height()), Qt::AlignCenter | Qt::TextSingleLine,
                     caption);
    return expected;
}

TEST(IconButton, CaptionMatchesTheToolkitsOwnDrawingAfterEveryChange)
{
    IconButton button;
    button.DrawBorder(false);
    button.resize(200, 40);
    QFont big = button.font();
    big.setPixelSize(20);

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other and their order matters: the 12-pixel height, for instance, is
    // tried with the big font and the "A\nB  " caption left by earlier steps. "same again" changes
    // nothing, so that a second painting of an unchanged button is compared too.
    const Step steps[] = {
        {"first caption", [&] { button.SetCaption("扭矩标定"); }},
        {"same again", [] {}},
        {"new text", [&] { button.SetCaption("Torque 1001"); }},
        {"new font", [&] { button.setFont(big); }},
        {"narrower than the text: cut at the edges", [&] { button.resize(60, 40); }},
        {"trailing spaces and a newline", [&] { button.SetCaption("A\nB  "); }},
        {"lower than the text", [&] { button.resize(200, 12); }},
        {"back to full size", [&] { button.resize(220, 48); }},
        {"disabled", [&] { button.setEnabled(false); }},
        {"right to left", [&] { button.setLayoutDirection(Qt::RightToLeft); }},
    };
    for (const Step& step : steps) {
        step.change();
        // Rendered before the helper runs, because the helper resets the caption and could thereby
        // refresh something the button had kept from the previous step, hiding a stale picture.
        const QImage shown = test::Render(button);
        EXPECT_EQ(shown, CaptionDrawnByTheToolkit(button)) << step.name;
    }
}

TEST(IconButton, TransparentDrawingLetsTheParentShowThrough)
{
    QWidget parent;
    parent.resize(100, 50);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(12, 34, 56));
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    auto* button = new IconButton(&parent);
    button->setGeometry(0, 0, 100, 50);
    button->DrawBorder(false);

    QImage image = test::Render(parent);
    EXPECT_NE(QColor(image.pixel(50, 2)), QColor(12, 34, 56));  // opaque button face
    button->DrawTransparent();
    image = test::Render(parent);
    EXPECT_EQ(QColor(image.pixel(50, 2)), QColor(12, 34, 56));
}

// Pixels of exactly this colour on the rectangle's outline.
int OnOutline(const QImage& image, QRect r, QColor colour)
{
    int found = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    auto at = [&](int x, int y) { found += QColor(image.pixel(x, y)) == colour; };
    for (int x = r.left(); x <= r.right(); ++x) {
        at(x, r.top());
        at(x, r.bottom());
    }
    // The corners were counted with the top and bottom rows, so the sides leave them out. No pixel
    // is counted twice as long as the rectangle is at least two pixels wide and high.
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        at(r.left(), y);
        at(r.right(), y);
    }
    return found;
}

TEST(IconButton, FocusIsMarkedOnTheButtonThatHasIt)
{
    // Two buttons as the window dresses them: transparent, no border, the
    // hover text colour; one with a caption, one (the return button) without.
    QWidget window;
    window.resize(220, 100);
    const QColor mark(200, 128, 0);
    IconButton* buttons[2];
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new IconButton(&window);
        buttons[i]->setGeometry(0, i * 50, 200, 38);
        buttons[i]->SetIcons(Solid(Qt::green), Solid(Qt::green));
        buttons[i]->SetActiveForegroundColour(Rgb(200, 128, 0));
        buttons[i]->DrawTransparent();
        buttons[i]->DrawBorder(false);
    }
    buttons[0]->SetCaption("设备预热");
    buttons[1]->SetTooltipText("返回");
    window.show();
    // A widget has keyboard focus only inside the active window, so without this the hasFocus
    // check below could fail.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();

    for (int focused = 0; focused < 2; ++focused) {
        buttons[focused]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(buttons[focused]->hasFocus()) << focused;
        for (int i = 0; i < 2; ++i) {
            const QImage image = test::Render(*buttons[i]);
            const QRect outline = IconButton::FocusMarkRect(buttons[i]->rect());
            // Each corner belongs to two sides, hence the 4 taken off: a 10 by 5 outline has 2 *
            // 15 - 4 = 26 pixels, the number OnOutline visits.
            const int perimeter = 2 * (outline.width() + outline.height()) - 4;
            const int marked = OnOutline(image, outline, mark);
            if (i == focused) {
                // Dotted: every other pixel of the outline.
                EXPECT_GE(marked, perimeter / 2 - 2) << "button " << i;
                // Inside the button, clear of its edge.
                EXPECT_GE(outline.left(), 1);
                // The last column is width - 1, so this keeps at least one column free on the
                // right, as the check above does on the left.
                EXPECT_LE(outline.right(), buttons[i]->width() - 2);
            } else {
                // The mark shares its colour with the hover text, and the other button is neither
                // hovered nor focused, so not one such pixel may appear on its outline.
                EXPECT_EQ(marked, 0) << "button " << i;
            }
        }
    }
}

TEST(IconButton, TooltipCaptionAndAccessibleName)
{
    IconButton button;
    button.SetTooltipText("返回");
    EXPECT_EQ(button.toolTip(), QStringLiteral(u"返回"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral(u"返回"));  // no caption yet
    // Switching the tooltip off hides its text without forgetting it: switching it on again shows
    // the same text with no new SetTooltipText.
    button.ActivateTooltip(false);
    EXPECT_TRUE(button.toolTip().isEmpty());
    button.ActivateTooltip(true);
    EXPECT_EQ(button.toolTip(), QStringLiteral(u"返回"));
    button.SetCaption("举升器升");
    EXPECT_EQ(button.text(), QStringLiteral(u"举升器升"));
    // Once there is a caption it takes over as the accessible name, although the tooltip text is
    // still set.
    EXPECT_EQ(button.accessibleName(), QStringLiteral(u"举升器升"));
}

// Disabling a button under the mouse ends its highlight: freed again before
// the window painted anything, it must still be repainted without it.
TEST(IconButton, AHighlightEndedByALockIsRepaintedAway)
{
    QWidget window;
    window.resize(200, 60);
    auto* button = new IconButton(&window);
    button->setGeometry(0, 0, 165, 38);
    button->SetIcons(Solid(Qt::green), Solid(Qt::blue));
    window.show();
    Hover(*button, true);
    // Lets the first paintings finish with the highlight in place, so that the counter installed
    // below sees only what follows the lock.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(button->IsHovered());

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            // Returning false passes the event on, so counting does not suppress the painting.
            return false;
        }
    } counter;
    button->installEventFilter(&counter);
    // Both calls happen before the loop runs again, so the button ends up enabled as it was and
    // the lost highlight is the one difference left to repaint.
    button->setEnabled(false);
    button->setEnabled(true);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(button->IsHovered());
    EXPECT_GT(counter.paints, 0);
}

// A press re-icons and locks the whole column: the buttons compare their looks
// when the loop turns under one posted event between them, each is still
// compared once and repainted, and one deleted before the turn is skipped.
TEST(IconButton, ButtonsChangedInOneTurnShareOneCheck)
{
    QWidget window;
    window.resize(200, 13 * 40);
    std::vector<IconButton*> buttons;
    for (int i = 0; i < 13; ++i) {
        buttons.push_back(new IconButton(&window));
        buttons.back()->setGeometry(0, i * 40, 165, 38);
        buttons.back()->SetIcons(Solid(Qt::green), Solid(Qt::blue));
    }
    window.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    struct Counter : QObject {
        int postedChecks = 0;
        std::map<QObject*, int> checks;
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            // The same event type reaches two kinds of receiver: the shared posted event goes to
            // an object that is not a widget, and the check for a single button goes to that
            // button.
            if (event->type() == ShownLookCheckEvent()) {
                if (receiver->isWidgetType())
                    ++checks[receiver];
                else
                    ++postedChecks;
            }
            paints[receiver] += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    // Installed on the application, the filter sees the events of every receiver in this thread,
    // including the one that is not a button.
    QCoreApplication::instance()->installEventFilter(&counter);
    for (IconButton* button : buttons)
        button->SetIcons(Solid(Qt::red), Solid(Qt::yellow));
    // Deleted after its icons changed but before the loop turns, so its check is still outstanding
    // and must be dropped without touching the freed button.
    delete buttons.back();
    buttons.pop_back();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&counter);

    EXPECT_EQ(counter.postedChecks, 1);
    // Compared before the loop below, whose operator[] would add an entry for any button that had
    // not been checked and so hide the gap. Twelve buttons are expected, since the deleted one
    // must not appear.
    EXPECT_EQ(counter.checks.size(), buttons.size());
    for (IconButton* button : buttons) {
        EXPECT_EQ(counter.checks[button], 1);
        EXPECT_GT(counter.paints[button], 0);
    }
}

TEST(IconButton, IconsByResourceNumber)
{
    IconButton button;
    button.SetIcons(134, 135);
    EXPECT_FALSE(button.HoverIcon().isNull());
    EXPECT_FALSE(button.NormalIcon().isNull());
    // Number 0 means no icon and replaces the icons set before; it does not leave them in place.
    button.SetIcons(0, 0);
    EXPECT_TRUE(button.HoverIcon().isNull());
    EXPECT_TRUE(button.NormalIcon().isNull());
}

}  // namespace
}  // namespace nimla::ui
