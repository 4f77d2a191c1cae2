#include "ui/ShownLook.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <vector>

namespace nimla::ui {

QEvent::Type ShownLookCheckEvent()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace {

// Holds the controls that asked for a check since the loop last turned, and
// the one event posted for them. It belongs to the application object, so it
// goes with it and its posted event with it.
class LookChecks : public QObject {
public:
    explicit LookChecks(QObject* parent) : QObject(parent) {}

    void Request(QWidget& control)
    {
        pending_.emplace_back(&control);
        if (posted_)
            return;
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(ShownLookCheckEvent()));
    }

    bool event(QEvent* event) override
    {
        if (event->type() != ShownLookCheckEvent())
            return QObject::event(event);
        // A check may ask for another (a control changed while repainting):
        // that one waits for the next turn, under a new event.
        std::vector<QPointer<QWidget>> due;
        due.swap(pending_);
        posted_ = false;
        for (const QPointer<QWidget>& control : due) {
            if (control.isNull())
                continue;  // gone since it asked
            QEvent check(ShownLookCheckEvent());
            QCoreApplication::sendEvent(control.data(), &check);
        }
        return true;
    }

private:
    std::vector<QPointer<QWidget>> pending_;
    bool posted_ = false;
};

LookChecks* TheLookChecks()
{
    static QPointer<LookChecks> checks;
    if (checks.isNull() && QCoreApplication::instance() != nullptr)
        checks = new LookChecks(QCoreApplication::instance());
    return checks.data();
}

}  // namespace

void RequestLookCheck(QWidget& control)
{
    if (LookChecks* checks = TheLookChecks())
        checks->Request(control);
}

PaintTarget PaintTargetOf(const QWidget& control, const QPaintDevice* target)
{
    // The toolkit redirects a control's painting to wherever it goes; a
    // paint into the window goes to the window's backing store.
    if (target == nullptr)
        return PaintTarget::Unknown;
    QBackingStore* store = control.backingStore();
    if (store == nullptr)
        return PaintTarget::Unknown;
    return target == store->paintDevice() ? PaintTarget::Window : PaintTarget::Picture;
}

}  // namespace nimla::ui
