/*
 * Builds the about dialog from its template in one pass. One set of base units turns dialog units
 * into pixels for the window and for its controls, so both scale together. The window class and
 * style of each template entry decide which Qt widget stands for it.
 */
#include "mainwindow/AboutBox.h"

#include <QLabel>
#include <QPushButton>

#include "mainwindow/DialogTemplate.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "ui/Fonts.h"
#include "ui/MoveControl.h"
#include "ui/Text.h"

namespace nimla {

AboutBox::AboutBox(const QIcon& icon, QWidget* parent) : QDialog(parent)
{
    const DialogTemplate& tpl = AboutBoxTemplate();
    const DialogBaseUnits units = CalibManagerDialog::TemplateBaseUnits(tpl);
    const PixelRect size = DialogUnitsToPixels(0, 0, tpl.cx, tpl.cy, units);
    setFixedSize(size.width, size.height);
    setWindowTitle(ui::fromGbk(tpl.title));
    // The template's font is the dialog's, as the dialog manager gives it;
    // a window does not take it from its owner.
    QFont templateFont(ui::FaceFamily(ui::fromGbk(tpl.face)));
    templateFont.setPointSize(tpl.pointSize);
    setFont(templateFont);

    for (const TemplateControl& c : tpl.controls) {
        const PixelRect r = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, units);
        QWidget* widget = nullptr;
        // The class is tested before the icon style, and whatever is neither button nor icon
        // becomes a text label. The string_view compares characters, not pointers.
        if (std::string_view(c.windowClass) == "Button") {
            auto* button = new QPushButton(ui::fromGbk(c.text), this);
            button->setDefault(true);
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
            widget = button;
        } else if (c.style & kStyleIcon) {
            auto* label = new QLabel(this);
            // QIcon may return a pixmap smaller than asked for; the label still gets the
            // template's full rectangle below.
            label->setPixmap(icon.pixmap(r.width, r.height));
            label->setAccessibleName(QStringLiteral("NimlaCalibManager"));
            widget = label;
        } else {
            auto* label = new QLabel(ui::fromGbk(c.text), this);
            label->setAccessibleName(label->text());
            widget = label;
        }
        ui::SetWindowsClass(widget, c.windowClass);
        widget->setGeometry(r.x, r.y, r.width, r.height);
    }
}

}  // namespace nimla
