/*
 * Packs the caller's texts into a MessageBoxRequest and hands it to the installed sink, or to a
 * short-lived QtMessageBoxes when there is none. The real sink dresses a QMessageBox and either
 * waits for its answer or leaves it up and returns; the recording sink shows nothing and replies
 * from its queue. The installed sink is one unowned pointer shared by all callers, so it must
 * outlive its installation.
 */
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/Text.h"

namespace nimla::ui {

namespace {
MessageBoxSink* g_sink = nullptr;


MessageBoxRequest MakeRequest(const char* gbkText, const char* gbkCaption, MessageButtons buttons, MessageIcon icon)
{
    MessageBoxRequest request;
    request.text = gbkText != nullptr ? gbkText : "";
    // Null and "" both leave caption empty; only this flag tells them apart when the title is
    // chosen.
    request.defaultCaption = gbkCaption == nullptr;
    request.caption = gbkCaption != nullptr ? gbkCaption : "";
    request.buttons = buttons;
    request.icon = icon;
    return request;
}

// The box with its texts, icon and buttons; OK is returned.
QPushButton* Dress(QMessageBox& box, const MessageBoxRequest& request)
{
    box.setText(fromGbk(request.text));
    const QString caption = request.defaultCaption ? QApplication::applicationName() : fromGbk(request.caption);
    box.setWindowTitle(caption);
    box.setAccessibleName(caption);
    switch (request.icon) {
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QPushButton* ok = box.addButton(u"确定"_qs, QMessageBox::AcceptRole);
    if (request.buttons == MessageButtons::OkCancel) {
        QPushButton* cancel = box.addButton(u"取消"_qs, QMessageBox::RejectRole);
        // Enter and Esc both land on Cancel, so confirming takes a deliberate choice of OK.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
    } else {
        box.setDefaultButton(ok);
        // Esc or closing counts as clicking OK here, so a one-button box answers Ok however it is
        // dismissed.
        box.setEscapeButton(ok);
    }
    return ok;
}

}  // namespace

MessageAnswer ShowMessage(QWidget* parent, const char* gbkText, const char* gbkCaption, MessageButtons buttons,
                          MessageIcon icon)
{
    const MessageBoxRequest request = MakeRequest(gbkText, gbkCaption, buttons, icon);
    if (g_sink != nullptr)
        return g_sink->Show(parent, request);
    QtMessageBoxes real;
    return real.Show(parent, request);
}

void ShowNotice(QWidget* parent, const char* gbkText, const char* gbkCaption, MessageIcon icon)
{
    const MessageBoxRequest request = MakeRequest(gbkText, gbkCaption, MessageButtons::Ok, icon);
    if (g_sink != nullptr) {
        g_sink->Notify(parent, request);
        return;
    }
    QtMessageBoxes real;
    real.Notify(parent, request);
}

void SetMessageBoxSink(MessageBoxSink* sink)
{
    g_sink = sink;
}

MessageBoxSink* CurrentMessageBoxSink()
{
    return g_sink;
}

MessageAnswer QtMessageBoxes::Show(QWidget* parent, const MessageBoxRequest& request)
{
    QMessageBox box(parent);
    QPushButton* ok = Dress(box, request);
    box.exec();
    // With buttons added by hand, exec()'s result doesn't identify the choice, so the clicked
    // button is compared instead.
    return box.clickedButton() == ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

void QtMessageBoxes::Notify(QWidget* parent, const MessageBoxRequest& request)
{
    // On the heap because show() returns at once; the box deletes itself on closing, or goes with
    // its parent.
    auto* box = new QMessageBox(parent);
    Dress(*box, request);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// Notices arrive here too through the inherited Notify and use up an answer: with Cancel, Ok
// queued, a notice takes Cancel and the next question gets Ok.
MessageAnswer RecordingMessageBoxes::Show(QWidget*, const MessageBoxRequest& request)
{
    m_requests.push_back(request);
    if (m_answers.empty())
        return MessageAnswer::Ok;
    const MessageAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

// The old sink is saved before the new one replaces it, so nested scopes must end in reverse
// order.
ScopedMessageBoxSink::ScopedMessageBoxSink(MessageBoxSink* sink) : m_previous(CurrentMessageBoxSink())
{
    SetMessageBoxSink(sink);
}

ScopedMessageBoxSink::~ScopedMessageBoxSink()
{
    SetMessageBoxSink(m_previous);
}

}  // namespace nimla::ui
