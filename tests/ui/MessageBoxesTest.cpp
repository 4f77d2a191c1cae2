/*
 * Tests message boxes along both routes ShowMessage can take: to a sink installed for a scope,
 * which records the request and answers from a script, or, with no sink installed, to a real
 * QMessageBox. For the real box a timer callback inspects and closes it from within the event loop
 * that ShowMessage runs, and the test compares what it saw after the call returns.
 */
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/ui/QtTestEnvironment.h"
#include "ui/Text.h"

namespace nimla::ui {
namespace {

TEST(MessageBoxes, RecordingSinkKeepsRequestsInOrderAndAnswersFromItsScript)
{
    RecordingMessageBoxes boxes;
    ScopedMessageBoxSink scope(&boxes);
    // One answer is queued for three messages: the first call uses it up and the later two fall
    // back to Ok.
    boxes.QueueAnswer(MessageAnswer::Cancel);
    EXPECT_EQ(ShowMessage(nullptr, "确定要退出标定操作 , 确定(退出),取消", "CalibManager", MessageButtons::OkCancel,
                          MessageIcon::Question),
              MessageAnswer::Cancel);
    EXPECT_EQ(ShowMessage(nullptr, "系统库不存在或者版本错误!", nullptr, MessageButtons::Ok, MessageIcon::None),
              MessageAnswer::Ok);  // script used up: Ok
    EXPECT_EQ(ShowMessage(nullptr, "x", "", MessageButtons::Ok, MessageIcon::Exclamation), MessageAnswer::Ok);

    // Stops the test when a request is missing, because the lines below index into the list.
    ASSERT_EQ(boxes.Requests().size(), 3u);
    const MessageBoxRequest& first = boxes.Requests()[0];
    EXPECT_EQ(first.text, "确定要退出标定操作 , 确定(退出),取消");
    EXPECT_EQ(first.caption, "CalibManager");
    EXPECT_FALSE(first.defaultCaption);
    EXPECT_EQ(first.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(first.icon, MessageIcon::Question);
    EXPECT_TRUE(boxes.Requests()[1].defaultCaption);
    EXPECT_FALSE(boxes.Requests()[2].defaultCaption);  // an empty caption is not the default one
    EXPECT_EQ(boxes.Requests()[2].caption, "");
}

TEST(MessageBoxes, ScopedSinkPutsThePreviousSinkBack)
{
    RecordingMessageBoxes outer;
    RecordingMessageBoxes inner;
    ScopedMessageBoxSink a(&outer);
    {
        // Scopes nest: while b lives, messages go to inner, and its end at the closing brace makes
        // outer current again. The message count on each side shows that neither sink received the
        // other's message.
        ScopedMessageBoxSink b(&inner);
        ShowMessage(nullptr, "inner", "c", MessageButtons::Ok, MessageIcon::None);
    }
    ShowMessage(nullptr, "outer", "c", MessageButtons::Ok, MessageIcon::None);
    ASSERT_EQ(inner.Requests().size(), 1u);
    ASSERT_EQ(outer.Requests().size(), 1u);
    EXPECT_EQ(outer.Requests()[0].text, "outer");
}

// The real box: caption, icon and default button as asked; Enter takes the
// default button.
TEST(MessageBoxes, QtBoxesUseTheApplicationNameAndMakeCancelTheDefault)
{
    struct Case {
        const char* caption;
        MessageButtons buttons;
        MessageIcon icon;
        QString expectedCaption;
        QMessageBox::Icon expectedIcon;
        QString expectedDefault;
        MessageAnswer answerOnEnter;
    };
    const Case cases[] = {
        {"CalibManager", MessageButtons::OkCancel, MessageIcon::Question, u"CalibManager"_qs, QMessageBox::Question,
         u"取消"_qs, MessageAnswer::Cancel},
        {nullptr, MessageButtons::Ok, MessageIcon::None, QApplication::applicationName(), QMessageBox::NoIcon,
         u"确定"_qs, MessageAnswer::Ok},
        {"提示", MessageButtons::Ok, MessageIcon::Exclamation, u"提示"_qs, QMessageBox::Warning, u"确定"_qs,
         MessageAnswer::Ok},
    };
    // A sink left installed by another test would take the messages, and no real box would open
    // for the timer to find.
    ASSERT_EQ(CurrentMessageBoxSink(), nullptr);
    for (const Case& c : cases) {
        QString seenCaption;
        QString seenText;
        QString seenDefault;
        // Starts as an icon that no case expects, so a callback that never found its box fails the
        // comparison instead of passing by chance.
        QMessageBox::Icon seenIcon = QMessageBox::Critical;
        // Must be scheduled before ShowMessage, which blocks until the box is closed. The callback
        // then runs inside that wait, and its click on the default button ends it, so the locals
        // captured by reference are still alive.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            seenCaption = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            if (box->defaultButton() != nullptr)
                seenDefault = box->defaultButton()->text();
            box->defaultButton()->click();
        });
        const MessageAnswer answer =
            ShowMessage(nullptr, "抱歉,权限限制,无法操作!", c.caption, c.buttons, c.icon);
        EXPECT_EQ(seenCaption, c.expectedCaption);
        EXPECT_EQ(seenText, u"抱歉,权限限制,无法操作!"_qs);
        EXPECT_EQ(seenIcon, c.expectedIcon);
        EXPECT_EQ(seenDefault, c.expectedDefault);
        // The answer comes from clicking whichever button was the default, so Cancel here confirms
        // that the OkCancel box is preset to cancelling.
        EXPECT_EQ(answer, c.answerOnEnter);
    }
}

}  // namespace
}  // namespace nimla::ui
