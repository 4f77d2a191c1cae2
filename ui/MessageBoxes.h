#pragma once
// The one seam every message box of the system goes through, so tests can
// record the boxes and answer them.
#include <deque>
#include <string>
#include <vector>

class QWidget;

namespace nimla::ui {

enum class MessageButtons { Ok, OkCancel };  // OkCancel: Cancel is the default button
enum class MessageIcon { None, Exclamation, Question };
enum class MessageAnswer { Ok, Cancel };

struct MessageBoxRequest {
    std::string text;     // GBK
    std::string caption;  // GBK; empty when defaultCaption
    bool defaultCaption = false;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    virtual MessageAnswer Show(QWidget* parent, const MessageBoxRequest& request) = 0;
    // A box that informs and waits for nobody; by default recorded as a box.
    virtual void Notify(QWidget* parent, const MessageBoxRequest& request) { Show(parent, request); }
};

// gbkCaption nullptr = the application's default caption (the application's
// name); "" = an empty caption. A null text shows an empty box.
MessageAnswer ShowMessage(QWidget* parent, const char* gbkText, const char* gbkCaption, MessageButtons buttons,
                          MessageIcon icon);

// An OK box that does not hold the caller: it stays up over its parent until
// the operator closes it, while the window goes on serving the line.
void ShowNotice(QWidget* parent, const char* gbkText, const char* gbkCaption, MessageIcon icon);

// nullptr = the real Qt boxes. The sink is not owned.
void SetMessageBoxSink(MessageBoxSink* sink);
MessageBoxSink* CurrentMessageBoxSink();

// Modal QMessageBox; an answer other than OK (Esc, closing) is Cancel.
class QtMessageBoxes : public MessageBoxSink {
public:
    MessageAnswer Show(QWidget* parent, const MessageBoxRequest& request) override;
    void Notify(QWidget* parent, const MessageBoxRequest& request) override;
};

// Records every request in order and answers from a scripted queue (Ok once it
// is empty). Install it with ScopedMessageBoxSink in tests.
class RecordingMessageBoxes : public MessageBoxSink {
public:
    MessageAnswer Show(QWidget* parent, const MessageBoxRequest& request) override;
    void QueueAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    const std::vector<MessageBoxRequest>& Requests() const { return m_requests; }
    void Clear() { m_requests.clear(); m_answers.clear(); }

private:
    std::vector<MessageBoxRequest> m_requests;
    std::deque<MessageAnswer> m_answers;
};

// Installs a sink for a scope and puts the previous one back.
class ScopedMessageBoxSink {
public:
    explicit ScopedMessageBoxSink(MessageBoxSink* sink);
    ~ScopedMessageBoxSink();
    ScopedMessageBoxSink(const ScopedMessageBoxSink&) = delete;
    ScopedMessageBoxSink& operator=(const ScopedMessageBoxSink&) = delete;

private:
    MessageBoxSink* m_previous;
};

}  // namespace nimla::ui
