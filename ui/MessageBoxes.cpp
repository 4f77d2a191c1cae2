#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/Text.h"

namespace nimla::ui {

namespace {
MessageBoxSink* g_sink = nullptr;
}

MessageAnswer ShowMessage(QWidget* parent, const char* gbkText, const char* gbkCaption, MessageButtons buttons,
                          MessageIcon icon)
{
    MessageBoxRequest request;
    request.text = gbkText != nullptr ? gbkText : "";
    request.defaultCaption = gbkCaption == nullptr;
    request.caption = gbkCaption != nullptr ? gbkCaption : "";
    request.buttons = buttons;
    request.icon = icon;
    if (g_sink != nullptr)
        return g_sink->Show(parent, request);
    QtMessageBoxes real;
    return real.Show(parent, request);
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
    QPushButton* cancel = nullptr;
    if (request.buttons == MessageButtons::OkCancel) {
        cancel = box.addButton(u"取消"_qs, QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
    } else {
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    box.exec();
    return box.clickedButton() == ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

MessageAnswer RecordingMessageBoxes::Show(QWidget*, const MessageBoxRequest& request)
{
    m_requests.push_back(request);
    if (m_answers.empty())
        return MessageAnswer::Ok;
    const MessageAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

ScopedMessageBoxSink::ScopedMessageBoxSink(MessageBoxSink* sink) : m_previous(CurrentMessageBoxSink())
{
    SetMessageBoxSink(sink);
}

ScopedMessageBoxSink::~ScopedMessageBoxSink()
{
    SetMessageBoxSink(m_previous);
}

}  // namespace nimla::ui
