#include "mainwindow/NimlaCalibManagerDlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTimerEvent>

#include "mainwindow/AboutBox.h"
#include "resources/ResourceImages.h"
#include "ui/AccessibleTree.h"
#include "ui/Colour.h"
#include "ui/EtchedFrame.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/LiveText.h"
#include "ui/LogScrollBar.h"
#include "ui/MyBitmapStatic.h"
#include "ui/ScrollingCredits.h"
#include "ui/Text.h"

namespace nimla {

namespace {

// The field each control stands for, for the accessibility tree: its
// description, and its name until it shows a text of its own. The two etched
// frames without identifier stand for nothing and are left out of the tree.
const char16_t* FieldName(int id)
{
    switch (id) {
    case 1015: return u"返回";
    case 1009: return u"组件显示区";
    case 1020: return u"标题栏";
    case 1019: return u"操作员";
    case 1014: return u"状态栏";
    case 1017: return u"端口日志";
    case 1002: return u"功能";
    default: return u"";
    }
}

}  // namespace

DialogBaseUnits CalibManagerDialog::TemplateBaseUnits(const DialogTemplate& tpl)
{
    // As the system's dialog manager does: the average width of the 52 Latin
    // letters of the dialog font, rounded, and the font's cell height. The
    // stations' own 9-point "宋体" gives 6 x 12, its cell being exactly its
    // 12-pixel em. Its CJK substitute here (WenQuanYi Zen Hei) has the same
    // widths but a taller cell (16 pixels at 96 dots per inch), which would
    // stretch the main window's 567 x 391 units to 851 x 782 pixels, too tall
    // for a 1024 x 768 station screen. So the height starts from the font's
    // em, which is what the stations' face measures, and is raised only as far
    // as a text control needs to hold one line of the face: the main window's
    // lowest text controls are 15 units, 22 pixels at 12, and keep 6 x 12 and
    // 851 x 587 pixels, as there; the about box's 8-unit lines need the full
    // 16-pixel line.
    QFont font(ui::FaceFamily(ui::fromGbk(tpl.face)));
    font.setPointSize(tpl.pointSize);
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int em = QFontInfo(font).pixelSize();
    const DialogBaseUnits fromFace{(letters / 26 + 1) / 2, em > 0 ? em : metrics.height()};
    return FitBaseUnitsToLine(tpl, fromFace, metrics.height());
}

CalibManagerDialog::CalibManagerDialog(std::vector<std::string> gbkArguments, QWidget* parent)
    : ui::BDialog(kTemplateId, parent), core_(*this, std::move(gbkArguments))
{
    windowIcon_ = ui::ResourceIcon(ui::kApplicationIcon);
    // Popup without caption bar, shown in the task bar.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    CreateTemplateControls();
    BindControls();
    // Every control and the dialog itself write in blue on the default brush.
    QPalette colours = palette();
    const QColor blue = ui::FromColourRef(ui::Rgb(0, 0, 255));
    colours.setColor(QPalette::WindowText, blue);
    colours.setColor(QPalette::ButtonText, blue);
    colours.setColor(QPalette::Text, blue);
    setPalette(colours);
}

CalibManagerDialog::~CalibManagerDialog() = default;

void CalibManagerDialog::CreateTemplateControls()
{
    const DialogTemplate& tpl = MainWindowTemplate();
    const DialogBaseUnits units = TemplateBaseUnits();
    const PixelRect size = DialogUnitsToPixels(0, 0, tpl.cx, tpl.cy, units);
    resize(size.width, size.height);

    QFont templateFont(ui::FaceFamily(ui::fromGbk(tpl.face)));
    templateFont.setPointSize(tpl.pointSize);
    setFont(templateFont);

    for (const TemplateControl& c : tpl.controls) {
        QWidget* widget = nullptr;
        const QString text = ui::fromGbk(c.text);
        if (std::string_view(c.windowClass) == "Button") {
            auto* button = new ui::IconButton(this);
            button->SetCaption(c.text);
            button->setAutoDefault(false);
            button->setDefault(false);
            widget = button;
        } else if (std::string_view(c.windowClass) == "Edit") {
            auto* edit = new QPlainTextEdit(this);
            edit->setReadOnly(true);
            edit->setVerticalScrollBar(new ui::LogScrollBar(Qt::Vertical, edit));
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // The system's multi-line edit without a horizontal scroll bar
            // wraps its lines, a word too long for one broken anywhere; a
            // horizontal bar would leave a box one line high no room for it.
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            // The system's edit keeps a pixel or two round its text; the
            // toolkit's four would leave the 15-unit box too low for a line.
            edit->document()->setDocumentMargin(1);
            widget = edit;
        } else if (c.id == 1020) {
            widget = new ui::MyBitmapStatic(this);
        } else if (c.id == 1009) {
            widget = new ui::ScrollingCredits(this);
        } else if (c.style & kStyleEtchedFrame) {
            widget = new ui::EtchedFrame(this);
        } else {
            auto* label = new QLabel(text, this);
            if (c.style & kStyleCentred)
                label->setAlignment(Qt::AlignCenter);
            widget = label;
        }
        ui::SetWindowsClass(widget, c.windowClass);
        const PixelRect r = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy, units);
        widget->setGeometry(r.x, r.y, r.width, r.height);
        if (c.id != kNoControlId)
            widget->setObjectName(QStringLiteral("control%1").arg(c.id));
        if (c.id == kNoControlId) {
            ui::HideFromAccessibleTree(widget);
        } else {
            const QString field = QString::fromUtf16(FieldName(c.id));
            widget->setAccessibleName(text.isEmpty() ? field : text);
            if (!field.isEmpty())
                ui::SetTextField(widget, field);
        }
        if (c.style & kStyleDisabled)
            widget->setEnabled(false);
        if (c.style & kStyleHidden)
            widget->setVisible(false);
        templateControls_.emplace_back(c.id, widget);
    }
    // The two etched frames come last and so lie over the controls they
    // surround: they are hollow, and the pointer goes through them.
    for (auto& [id, widget] : templateControls_)
        if (id == kNoControlId)
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget* CalibManagerDialog::Control(int id) const
{
    for (const auto& [controlId, widget] : templateControls_)
        if (controlId == id && id != kNoControlId)
            return widget;
    return nullptr;
}

ui::IconButton* CalibManagerDialog::Button(int id) const
{
    return qobject_cast<ui::IconButton*>(Control(id));
}

void CalibManagerDialog::BindControls()
{
    auto button = [this](int id) { return qobject_cast<ui::IconButton*>(Control(id)); };
    button1021_ = button(1021);
    titleStrip_ = qobject_cast<ui::MyBitmapStatic*>(Control(1020));
    operatorLine_ = qobject_cast<QLabel*>(Control(1019));
    button1018_ = button(1018);
    button1016_ = button(1016);
    logBox_ = qobject_cast<QPlainTextEdit*>(Control(1017));
    button1015_ = button(1015);
    statusLine_ = qobject_cast<QLabel*>(Control(1014));
    button1013_ = button(1013);
    button1012_ = button(1012);
    button1011_ = button(1011);
    button1010_ = button(1010);
    hostArea_ = qobject_cast<ui::ScrollingCredits*>(Control(1009));
    functionLabel_ = qobject_cast<QLabel*>(Control(1002));
    button1008_ = button(1008);
    button1007_ = button(1007);
    button1006_ = button(1006);
    button1005_ = button(1005);
    button1004_ = button(1004);
    button1003_ = button(1003);
    button1001_ = button(1001);

    // Message wiring: every function button, the tool button, initialise and
    // return. 1016 has no action.
    for (int id : {1001, 1003, 1004, 1005, 1006, 1007, 1010, 1011, 1012, 1013, 1018, 1008, 1021, 1015})
        connect(button(id), &QPushButton::clicked, this, [this, id] { OnFunctionButton(id); });
}

bool CalibManagerDialog::InitWindow()
{
    if (core_.InitWindow())
        return true;
    setResult(QDialog::Rejected);
    return false;
}

int CalibManagerDialog::exec()
{
    if (!InitWindow())
        return QDialog::Rejected;
    return QDialog::exec();
}

void CalibManagerDialog::accept()
{
    // The OK command does nothing: Enter never closes the window.
}

void CalibManagerDialog::reject()
{
    RequestExit();
}

void CalibManagerDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        RequestExit();
        return;
    case Qt::Key_Space:
        if (event->modifiers() & Qt::AltModifier) {
            windowMenu_->popup(mapToGlobal(QPoint(0, 0)));
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    ui::BDialog::keyPressEvent(event);
}

void CalibManagerDialog::closeEvent(QCloseEvent* event)
{
    // A close request asks once: the exit sequence either ends the window or
    // the operator keeps it, and nothing asks again. While outside code runs
    // the request is ignored, as a press is (RequestExit does not start).
    event->ignore();
    RequestExit();
    if (core_.Ended())
        event->accept();
}

void CalibManagerDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == toolTimer_.timerId()) {
        toolTimer_.stop();
        core_.OnToolTimer();
        return;
    }
    ui::BDialog::timerEvent(event);
}

void CalibManagerDialog::paintEvent(QPaintEvent* event)
{
    if (isMinimized()) {
        QPainter painter(this);
        painter.eraseRect(rect());
        const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
        painter.drawPixmap((width() - icon + 1) / 2, (height() - icon + 1) / 2, windowIcon_.pixmap(icon, icon));
        return;
    }
    ui::BDialog::paintEvent(event);
}

void CalibManagerDialog::resizeEvent(QResizeEvent* event)
{
    ui::BDialog::resizeEvent(event);
    layout_.Rescale();
}

void CalibManagerDialog::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a caption bar the window menu opens where the operator clicks
    // the window's background (or with Alt+Space).
    if (windowMenu_ != nullptr && !windowMenu_->actions().isEmpty())
        windowMenu_->popup(event->globalPos());
}

void CalibManagerDialog::ShowAboutBox()
{
    AboutBox box(windowIcon_, this);
    box.exec();
}

std::string CalibManagerDialog::OperatorLineText() const
{
    return ui::toGbk(operatorLine_->text());
}

std::string CalibManagerDialog::StatusLineText() const
{
    return ui::toGbk(statusLine_->text());
}

std::string CalibManagerDialog::FunctionLabelText() const
{
    return ui::toGbk(functionLabel_->text());
}

}  // namespace nimla
