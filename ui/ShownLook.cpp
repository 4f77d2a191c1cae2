#include "ui/ShownLook.h"

#include <QBackingStore>

namespace nimla::ui {

QEvent::Type ShownLookCheckEvent()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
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
