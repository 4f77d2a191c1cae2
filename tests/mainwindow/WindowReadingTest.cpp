// The window as an operator and an accessibility client take it in: what the
// tree holds and names, the border round the window, the about box's lines.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>

#include <set>

#include "mainwindow/AboutBox.h"
#include "mainwindow/DialogTemplate.h"
#include "tests/mainwindow/StationTest.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Text.h"

namespace nimla::test {
namespace {

class WindowReadingTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        InstallAll();
    }

    // The window's accessible children, as a client walks them.
    std::vector<QAccessibleInterface*> TreeChildren() const
    {
        std::vector<QAccessibleInterface*> out;
        QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window.get());
        for (int i = 0; top != nullptr && i < top->childCount(); ++i)
            out.push_back(top->child(i));
        return out;
    }

    QAccessibleInterface* Read(int id) const { return QAccessible::queryAccessibleInterface(window->Control(id)); }
};

TEST_F(WindowReadingTest, LinesAreReadByWhatTheyShowAndTheFramesAreLeftOut)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Read(1019)->text(QAccessible::Name), u"login-op[login-tag]2"_qs);
    EXPECT_EQ(Read(1019)->text(QAccessible::Description), u"操作员"_qs);
    // Nothing shown yet: the status line says what it is.
    EXPECT_EQ(Read(1014)->text(QAccessible::Name), u"状态栏"_qs);

    window->Button(1003)->click();
    const QString status = ui::fromGbk(window->StatusLineText());
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(Read(1014)->text(QAccessible::Name), status);
    EXPECT_EQ(Read(1014)->text(QAccessible::Description), u"状态栏"_qs);

    // Every child in the tree is a control of the template; the two etched
    // frames without identifier are not, nor is the border.
    std::set<QObject*> inTree;
    for (QAccessibleInterface* child : TreeChildren()) {
        ASSERT_NE(child, nullptr);
        inTree.insert(child->object());
        EXPECT_TRUE(child->object()->objectName().startsWith(u"control"_qs))
            << child->text(QAccessible::Name).toStdString();
    }
    // And every control of the template is there; every button named.
    for (const TemplateControl& c : MainWindowTemplate().controls) {
        if (c.id == kNoControlId)
            continue;
        EXPECT_TRUE(inTree.count(window->Control(c.id))) << c.id;
        if (std::string_view(c.windowClass) == "Button") {
            EXPECT_FALSE(Read(c.id)->text(QAccessible::Name).isEmpty()) << c.id;
        }
    }
    EXPECT_EQ(Read(1015)->text(QAccessible::Name), u"返回"_qs);
}

TEST_F(WindowReadingTest, TabReachesEveryUsableButtonAndComesRound)
{
    ASSERT_TRUE(Start());
    window->show();
    QApplication::setActiveWindow(window.get());
    window->Button(1001)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->Button(1001)->hasFocus());

    std::set<int> reached;
    bool cameRound = false;
    for (int press = 0; press < 60 && !cameRound; ++press) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(focused, &tab);
        QCoreApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, focused) << "Tab stays on " << focused->objectName().toStdString();
        if (now == window->Button(1001))
            cameRound = true;
        if (now->objectName().startsWith(u"control"_qs))
            reached.insert(now->objectName().mid(7).toInt());
    }
    EXPECT_TRUE(cameRound);
    for (const TemplateControl& c : MainWindowTemplate().controls) {
        if (std::string_view(c.windowClass) == "Button" && window->Control(c.id)->isEnabled() &&
            window->Control(c.id)->isVisible()) {
            EXPECT_TRUE(reached.count(c.id)) << c.id;
        }
    }
    window->hide();
}

// The outermost ring of pixels, side by side: all black?
std::array<bool, 4> BlackSides(const QImage& image)
{
    std::array<bool, 4> sides{true, true, true, true};  // top, bottom, left, right
    const QRgb black = qRgb(0, 0, 0);
    for (int x = 0; x < image.width(); ++x) {
        sides[0] = sides[0] && image.pixel(x, 0) == black;
        sides[1] = sides[1] && image.pixel(x, image.height() - 1) == black;
    }
    for (int y = 0; y < image.height(); ++y) {
        sides[2] = sides[2] && image.pixel(0, y) == black;
        sides[3] = sides[3] && image.pixel(image.width() - 1, y) == black;
    }
    return sides;
}

TEST_F(WindowReadingTest, TheThinBorderShowsOnAllFourSidesAndGoesWithMinusOne)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool border;
    };
    const Case cases[] = {
        {"plain start", {}, true},
        {"placed, border", {"0", "20", "20", "1000", "700", "3", "demo", "D01"}, true},
        {"placed, no border", {"-1", "20", "20", "1000", "700", "3", "demo", "D01"}, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Start(c.args)) << c.name;
        window->show();
        QCoreApplication::processEvents();
        const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::array<bool, 4> sides = BlackSides(shown);
        const char* names[] = {"top", "bottom", "left", "right"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sides[static_cast<std::size_t>(i)], c.border) << c.name << ": " << names[i];
        window->hide();
        window.reset();
    }
}

TEST(AboutBox, EveryLineFitsItsControlInTheTemplatesFace)
{
    AboutBox box{QIcon()};
    const DialogTemplate& tpl = AboutBoxTemplate();
    int lines = 0;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;  // the icon
        ++lines;
        const QFontMetrics metrics(label->font());
        EXPECT_EQ(label->font().family(), ui::FaceFamily(ui::fromGbk(tpl.face)));
        EXPECT_GE(label->height(), metrics.height()) << label->text().toStdString();
        EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text())) << label->text().toStdString();
    }
    EXPECT_EQ(lines, 2);
    // The main window keeps its plain-start size: its lowest text control is
    // 15 units, tall enough for the face's line at the em-based unit.
    EXPECT_EQ(CalibManagerDialog::TemplateBaseUnits(MainWindowTemplate()).y,
              QFontInfo(QFont(ui::fromGbk(MainWindowTemplate().face), MainWindowTemplate().pointSize)).pixelSize());
}

}  // namespace
}  // namespace nimla::test
