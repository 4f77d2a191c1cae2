#pragma once
// Texts that change while a window is up (operator line, status line, a
// reading), kept readable by accessibility clients as people read them: a
// text control is named by what it shows, its field is its description, and
// every change of text is announced as a change of name, which screen readers
// and test tools follow. Header-only, so the demo components' screens keep the
// same rule without linking the presentation library.
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace nimla::ui {

// The field a control stands for ("操作员", "状态栏"): what a reader says when
// it describes the control, and its name while it shows nothing.
inline void SetTextField(QWidget* control, const QString& field)
{
    control->setAccessibleDescription(field);
    if (QLabel* label = qobject_cast<QLabel*>(control); label != nullptr && label->text().isEmpty())
        control->setAccessibleName(field);
}

inline void SetLiveText(QLabel* label, const QString& text)
{
    label->setText(text);
    // Set explicitly rather than left to the toolkit's fall-back on the
    // label's text: an explicit name change is what gets announced.
    label->setAccessibleName(text.isEmpty() ? label->accessibleDescription() : text);
}

// Appends to a log box and brings the start of its latest line to the top
// of the view: a box one line high otherwise keeps showing its first line,
// however much was appended. The view is scrolled rather than the text
// cursor moved: a read-only box has no caret to show, and moving it laid the
// document out a second time.
inline void AppendLogText(QPlainTextEdit* box, const QString& text)
{
    QTextCursor end(box->document());
    // One edit: the cursor's place on screen is then not worked out (with
    // the document laid out for it) after each of its steps.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    end.endEditBlock();
    box->verticalScrollBar()->setValue(box->document()->lastBlock().firstLineNumber());
}

}  // namespace nimla::ui
