#include "ui/IconButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPixmap>

#include <gtest/gtest.h>

#include "tests/ui/QtTestEnvironment.h"
#include "ui/Colour.h"

namespace nimla::ui {
namespace {

QIcon Solid(QColor colour)
{
    QPixmap pixmap(IconButton::kIconSize, IconButton::kIconSize);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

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
    const Case cases[] = {
        {{250, 100, 0}, 30, {255, 130, 30}},
        {{10, 200, 240}, -30, {0, 170, 210}},
        {{240, 240, 240}, 30, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        QWidget parent;
        QPalette pal = parent.palette();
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
    big.setStyleStrategy(QFont::NoAntialias);
    button.setFont(big);
    button.SetCaption("MMMM");
    button.SetIcons(Solid(Qt::red), Solid(Qt::green));
    button.SetActiveForegroundColour(Rgb(200, 128, 0));
    button.DrawBorder(false);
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

TEST(IconButton, TooltipCaptionAndAccessibleName)
{
    IconButton button;
    button.SetTooltipText("返回");
    EXPECT_EQ(button.toolTip(), QStringLiteral(u"返回"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral(u"返回"));  // no caption yet
    button.ActivateTooltip(false);
    EXPECT_TRUE(button.toolTip().isEmpty());
    button.ActivateTooltip(true);
    EXPECT_EQ(button.toolTip(), QStringLiteral(u"返回"));
    button.SetCaption("举升器升");
    EXPECT_EQ(button.text(), QStringLiteral(u"举升器升"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral(u"举升器升"));
}

TEST(IconButton, IconsByResourceNumber)
{
    IconButton button;
    button.SetIcons(134, 135);
    EXPECT_FALSE(button.HoverIcon().isNull());
    EXPECT_FALSE(button.NormalIcon().isNull());
    button.SetIcons(0, 0);
    EXPECT_TRUE(button.HoverIcon().isNull());
    EXPECT_TRUE(button.NormalIcon().isNull());
}

}  // namespace
}  // namespace nimla::ui
