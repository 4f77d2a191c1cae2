#pragma once
#include <QDialog>
#include <QIcon>

namespace nimla {

// The about box of the window menu (template 100): the application icon, the
// product line and the OK button, laid out from the template's dialog units.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const QIcon& icon, QWidget* parent = nullptr);
};

}  // namespace nimla
