// How the window reads to an accessibility client: text controls named by
// what they show and announced when it changes, decoration left out, the
// log box showing its latest line.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/QtTestEnvironment.h"
#include "ui/AccessibleTree.h"
#include "ui/BDialog.h"
#include "ui/LiveText.h"
#include "ui/Text.h"

namespace nimla::ui {
namespace {

// (The announcement of a change reaches a client only where an accessibility
// bus listens: the end-to-end walk checks it.)
TEST(LiveText, ATextControlIsNamedByWhatItShowsAndDescribedByItsField)
{
    struct Case {
        const char16_t* shown;
        const char16_t* name;
    };
    const Case cases[] = {
        {u"demo[D01]3", u"demo[D01]3"},
        {u"DevVer:2.0.1.0 ManVer:1.0.0.1", u"DevVer:2.0.1.0 ManVer:1.0.0.1"},
        {u"", u"状态栏"},  // showing nothing: named by its field
        {u"Ver 4.0", u"Ver 4.0"},
    };
    QLabel line;
    SetTextField(&line, u"状态栏"_qs);
    EXPECT_EQ(line.accessibleName(), u"状态栏"_qs);
    for (const Case& c : cases) {
        const QString shown = QString::fromUtf16(c.shown);
        SetLiveText(&line, shown);
        EXPECT_EQ(line.text(), shown);
        EXPECT_EQ(line.accessibleName(), QString::fromUtf16(c.name));
        EXPECT_EQ(line.accessibleDescription(), u"状态栏"_qs);
        // What a reader asks the control for.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&line);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf16(c.name));
        EXPECT_EQ(read->text(QAccessible::Description), u"状态栏"_qs);
    }
}

TEST(LiveText, TheLogBoxShowsItsLatestLineAfterAnAppend)
{
    // The main window's log box: one line high, the system's narrow margin.
    QPlainTextEdit box;
    box.setReadOnly(true);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.document()->setDocumentMargin(1);
    box.resize(200, 23);
    box.show();
    QCoreApplication::processEvents();

    const QString lines[] = {u"\r\nCgPort:COM6 BpPort:COM7 "_qs, u"\r\nCgPort:COM6 BpPort:COM7 \r\nBp Rate:50.0 失败"_qs,
                             u"\r\nCgPort:COM1 BpPort:COM2 "_qs};
    for (const QString& appended : lines) {
        AppendLogText(&box, appended);
        QCoreApplication::processEvents();
        const QTextBlock last = box.document()->lastBlock();
        // The text at the top left of what the box shows is the start of the
        // latest line.
        const QTextCursor seen = box.cursorForPosition(QPoint(3, 3));
        EXPECT_EQ(seen.blockNumber(), last.blockNumber()) << appended.toStdString();
        EXPECT_EQ(seen.positionInBlock(), 0);
        EXPECT_FALSE(last.text().isEmpty());
        // And the whole of that line's height fits.
        EXPECT_GE(box.viewport()->height(), QFontMetrics(box.font()).height());
    }
    EXPECT_EQ(box.toPlainText(), u"\nCgPort:COM6 BpPort:COM7 \nCgPort:COM6 BpPort:COM7 \nBp Rate:50.0 失败\nCgPort:COM1 BpPort:COM2 "_qs);
}

TEST(AccessibleTree, DecorationOfASkinnedDialogIsLeftOutOfTheTree)
{
    BDialog dialog(102);
    dialog.resize(300, 200);
    // The dialog's interface made before any decoration exists, as a window
    // title set early makes it.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_NE(window, nullptr);
    auto* button = new QPushButton(u"设备预热"_qs, &dialog);
    auto* line = new QLabel(u"demo[D01]3"_qs, &dialog);
    auto* frame = new QLabel(&dialog);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    HideFromAccessibleTree(frame);
    dialog.SetThinBorder(true);

    EXPECT_EQ(window->role(), QAccessible::Dialog);
    std::vector<QObject*> seen;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        ASSERT_NE(child, nullptr);
        seen.push_back(child->object());
        EXPECT_EQ(window->indexOfChild(child), i);
    }
    EXPECT_EQ(seen, (std::vector<QObject*>{button, line}));
    EXPECT_EQ(window->indexOfChild(QAccessible::queryAccessibleInterface(frame)), -1);
    // Still on screen and still the dialog's child.
    EXPECT_EQ(frame->parentWidget(), &dialog);
    EXPECT_FALSE(frame->isHidden());

    // Any other widget keeps the toolkit's own tree.
    QWidget plain;
    auto* kept = new QLabel(&plain);
    HideFromAccessibleTree(kept);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->childCount(), 1);
}

}  // namespace
}  // namespace nimla::ui
