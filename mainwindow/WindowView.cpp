// The window's side of ManagerView: what the core decides, shown with the
// toolkit's widgets.
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "mainwindow/NimlaCalibManagerDlg.h"
#include "mainwindow/OutsideCodeWatch.h"
#include "resources/ResourceImages.h"
#include "ui/Colour.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/LiveText.h"
#include "ui/MessageBoxes.h"
#include "ui/MyBitmapStatic.h"
#include "ui/ScrollingCredits.h"
#include "ui/Text.h"

namespace nimla {

namespace {

// None leaves the switch by break, so a value outside the listed cases ends in the same None.
ui::MessageIcon ToolkitIcon(ManagerView::Icon icon)
{
    switch (icon) {
    case ManagerView::Icon::Exclamation: return ui::MessageIcon::Exclamation;
    case ManagerView::Icon::Question: return ui::MessageIcon::Question;
    case ManagerView::Icon::None: break;
    }
    return ui::MessageIcon::None;
}

}  // namespace

void CalibManagerDialog::EnableButton(int id, bool enabled)
{
    // An id for which Button finds no button is silently passed over.
    if (ui::IconButton* b = Button(id))
        b->setEnabled(enabled);
}

void CalibManagerDialog::SetButtonIcons(int id, int hoverIcon, int normalIcon)
{
    if (ui::IconButton* b = Button(id))
        b->SetIcons(hoverIcon, normalIcon);
}

void CalibManagerDialog::SetButtonLook(int id, const char* caption, const char* tooltip, int hoverIcon,
                                       int normalIcon)
{
    ui::IconButton* b = Button(id);
    if (b == nullptr)
        return;
    // A null caption keeps the text the button already has, while the icons, tooltip and colours
    // are still set.
    if (caption != nullptr)
        b->SetCaption(caption);
    b->SetIcons(hoverIcon, normalIcon);
    b->SetActiveBackgroundOffset(30);
    b->SetTooltipText(tooltip, true);
    b->DrawTransparent();
    b->SetActiveForegroundColour(ui::Rgb(200, 128, 0));
    b->DrawBorder(false);
}

void CalibManagerDialog::SetOperatorLine(const char* text)
{
    ui::SetLiveText(operatorLine_, ui::fromGbk(text));
}

void CalibManagerDialog::SetStatusLine(const char* text)
{
    ui::SetLiveText(statusLine_, ui::fromGbk(text));
}

void CalibManagerDialog::SetFunctionLabel(const char* text)
{
    ui::SetLiveText(functionLabel_, ui::fromGbk(text));
}

void CalibManagerDialog::UseTitleFont(bool use)
{
    if (!use) {
        // The label keeps its own copy of a font, so titleFont_ can go before the label gets the
        // dialog's font back.
        titleFont_.reset();
        functionLabel_->setFont(font());
        return;
    }
    titleFont_ = std::make_unique<QFont>(ui::FaceFamily(ui::fromGbk("幼圆")));
    // A size in pixels stays 26 whatever the screen's resolution, where a point size would scale
    // with it.
    titleFont_->setPixelSize(26);
    titleFont_->setWeight(QFont::Medium);
    functionLabel_->setFont(*titleFont_);
    functionLabel_->update();
}

void CalibManagerDialog::AppendLog(const char* piece)
{
    // Only the new piece goes to the widget: setting the whole text again
    // made every launch slower than the last as the day's log grew.
    ui::AppendLogText(logBox_, ui::fromGbk(piece));
}

void CalibManagerDialog::DressTitleStrip()
{
    titleStrip_->SetBackgroundBitmap(ui::kBackgroundBitmap, 1);
    titleStrip_->SetRelief(0);
    titleStrip_->SetTextColour(ui::Rgb(0, 0, 255));
}

void CalibManagerDialog::SetTitleText(const char* text)
{
    titleStrip_->SetText(text);
}

void CalibManagerDialog::ShowCredits(const char* aboutText)
{
    hostArea_->SetCredits(aboutText, '\n');
    hostArea_->SetSpeed(ui::ScrollingCredits::Middle);
    hostArea_->SetBackgroundColour(ui::Rgb(200, 200, 200));
    hostArea_->SetTransparent(true);
    hostArea_->SetGradient(ui::ScrollingCredits::kGradientEdges);
    hostArea_->StartScrolling();
}

ComponentRect CalibManagerDialog::HostRectangle() const
{
    // The result holds screen coordinates, with right and bottom as edges one past the last pixel,
    // not as a size: an area at (100, 50) measuring 800 by 400 gives {100, 50, 900, 450}.
    const QPoint topLeft = hostArea_->mapToGlobal(QPoint(0, 0));
    return {topLeft.x(), topLeft.y(), topLeft.x() + hostArea_->width(), topLeft.y() + hostArea_->height()};
}

ComponentRect CalibManagerDialog::TitleRectangle() const
{
    const QPoint topLeft = titleStrip_->mapToGlobal(QPoint(0, 0));
    return {topLeft.x(), topLeft.y(), topLeft.x() + titleStrip_->width(), topLeft.y() + titleStrip_->height()};
}

void CalibManagerDialog::AddAboutMenuItem(const char* text)
{
    // The menu is made on the first call and belongs to the dialog as its child. A further call
    // would add another separator and item to the same menu.
    if (windowMenu_ == nullptr)
        windowMenu_ = new QMenu(this);
    windowMenu_->addSeparator();
    QAction* about = windowMenu_->addAction(ui::fromGbk(text));
    about->setData(kAboutCommand);
    connect(about, &QAction::triggered, this, &CalibManagerDialog::ShowAboutBox);
}

ScreenRect CalibManagerDialog::Desktop() const
{
    // The virtual geometry spans all the screens of the desktop, so its origin can be negative.
    // Without a screen the size is 0 by 0, which ClampPlacement takes as an unknown desktop and
    // then leaves the position alone.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen != nullptr ? screen->virtualGeometry() : QRect();
    return {desk.x(), desk.y(), desk.width(), desk.height()};
}

void CalibManagerDialog::Place(bool maximised, ScreenRect rect)
{
    // The layout is initialised before the geometry changes and rescaled after it, in both
    // branches. When maximised, rect is not used.
    layout_.Initialise(this);
    if (maximised) {
        ShowMaximisedOnScreen();
    } else {
        setGeometry(rect.left, rect.top, rect.width, rect.height);
        update();
    }
    layout_.Rescale();
}

void CalibManagerDialog::DressWindow()
{
    setWindowIcon(windowIcon_);
    SetBackgroundMode(0);
    SetBackgroundBitmap(ui::kBackgroundBitmap);
}

void CalibManagerDialog::SetIdentity(const char* title, const char* propertyName)
{
    // The title is read as Latin-1, unlike the GBK texts elsewhere in this class, so it has to be
    // plain ASCII or Latin-1. A null propertyName sets no property.
    setWindowTitle(QString::fromLatin1(title));
    if (propertyName != nullptr)
        setProperty(propertyName, 1);
}

void CalibManagerDialog::SetBorder(bool thin)
{
    ui::BDialog::SetThinBorder(thin);
}

void CalibManagerDialog::SetTopmost()
{
    // Changing a window flag hides a shown window: it comes back as it was.
    const bool visible = isVisible();
    // The state has to be read before the flag changes. A window not yet shown stays hidden here
    // and carries the flag when it is first shown.
    const Qt::WindowStates state = windowState();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (visible) {
        setWindowState(state);
        show();
    }
}

std::intptr_t CalibManagerDialog::NativeHandle() const
{
    // This is the address of the dialog object, not a window system id. It may only be cast back
    // to CalibManagerDialog*, because the class has two bases and their addresses can differ.
    return reinterpret_cast<std::intptr_t>(this);
}

void CalibManagerDialog::EndModalRun()
{
    // Calling done directly ends the modal loop without passing through this class's own reject
    // override.
    done(QDialog::Rejected);
}

ManagerView::Answer CalibManagerDialog::Message(const char* text, const char* caption, Buttons buttons, Icon icon,
                                                bool ownerless)
{
    const ui::MessageAnswer answer =
        ui::ShowMessage(ownerless ? nullptr : this, text, caption,
                        buttons == Buttons::OkCancel ? ui::MessageButtons::OkCancel : ui::MessageButtons::Ok,
                        ToolkitIcon(icon));
    // Any answer other than Ok counts as Cancel, so callers need to test only for Ok.
    return answer == ui::MessageAnswer::Ok ? Answer::Ok : Answer::Cancel;
}

void CalibManagerDialog::Notice(const char* text, const char* caption, Icon icon)
{
    // Over the window once it shows, in a box that holds nothing up: the
    // line goes on reaching the window while the operator reads it.
    QTimer::singleShot(0, this, [this, notice = std::string(text), title = std::string(caption), icon] {
        // This runs on a later pass of the event loop, when the caller's pointers may no longer be
        // valid, which is why both texts were copied into the lambda. With the dialog as context
        // object, the call is dropped if the dialog is destroyed first.
        ui::ShowNotice(this, notice.c_str(), title.c_str(), ToolkitIcon(icon));
    });
}

void CalibManagerDialog::StartToolTimer()
{
    // The timer repeats every millisecond until StopToolTimer, and its ticks arrive in timerEvent.
    // Starting it while it runs restarts it rather than adding a second one.
    toolTimer_.start(1, this);
}

void CalibManagerDialog::StopToolTimer()
{
    toolTimer_.stop();
}

std::unique_ptr<ManagerView::CallWatch> CalibManagerDialog::WatchOutsideCall()
{
    // The watch takes its list of windows as it is created, so it should be requested right before
    // the outside call and released by its owner right after.
    return std::make_unique<OutsideCodeWatch>();
}

}  // namespace nimla
