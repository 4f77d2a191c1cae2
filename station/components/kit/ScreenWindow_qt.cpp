// The screens over the host's Qt application: frameless dialogs on top,
// modal through QDialog::exec, every text converted from GBK at this edge.
#include "station/components/kit/ScreenWindow.h"

#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "station/components/kit/QtHost.h"
#include "ui/LiveText.h"
#include "ui/Text.h"

namespace nimla::station {

namespace {

constexpr Qt::WindowFlags kScreenFlags = Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// Places the dialog over the host rectangle, with right and bottom exclusive: left 100, top 50,
// right 900, bottom 650 gives 800 by 600 at (100, 50). An empty or inverted rectangle returns
// false and leaves the geometry alone, so the caller picks a size.
bool Covers(QDialog& dialog, const ComponentRect& rect)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    dialog.setGeometry(rect.left, rect.top, width, height);
    return true;
}

}  // namespace

// Qt widgets need a QApplication, so a ScreenHost has to exist before the first screen is built
// and outlive the last one.
struct ScreenHost::State {
    QtHost host;
};

ScreenHost::ScreenHost() : state_(std::make_unique<State>()) {}
ScreenHost::~ScreenHost() = default;

// The raw pointers are children of dialog, directly or through its layouts. Qt deletes them with
// it, so nothing here may delete them.
struct ScreenWindow::State {
    QDialog dialog{nullptr, kScreenFlags};
    std::vector<QLabel*> values;
    QHBoxLayout* actions = nullptr;
    QLabel* note = nullptr;
    QLabel* status = nullptr;
    QTimer* timer = nullptr;
    std::function<void()> onTick;
};

ScreenWindow::ScreenWindow(const std::string& gbkTitle, const ComponentRect& rect,
                           const std::vector<ScreenField>& fields)
    : state_(std::make_unique<State>())
{
    QDialog& d = state_->dialog;
    const QString title = ui::fromGbk(gbkTitle);
    d.setWindowTitle(title);
    d.setAccessibleName(title);
    d.setObjectName(QStringLiteral("CalibrationScreen"));
    // The selector names the object name set above; keep the two equal, or the frame and
    // background are lost. It also keeps the border off the child widgets.
    d.setStyleSheet(QStringLiteral("QDialog#CalibrationScreen { background: #eef3f8; border: 2px solid #4a6d8c; }"));
    if (!Covers(d, rect))
        d.resize(640, 420);

    auto* layout = new QVBoxLayout(&d);
    auto* heading = new QLabel(title, &d);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto* grid = new QGridLayout();
    int row = 0;
    for (const ScreenField& f : fields) {
        const QString label = ui::fromGbk(f.label);
        auto* name = new QLabel(label, &d);
        auto* value = new QLabel(&d);
        // Named by its reading, described by its field, each new reading announced.
        ui::SetTextField(value, label);
        ui::SetLiveText(value, QStringLiteral("--"));
        QFont valueFont = value->font();
        valueFont.setPointSize(valueFont.pointSize() + 4);
        value->setFont(valueFont);
        value->setMinimumWidth(120);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(new QLabel(ui::fromGbk(f.unit), &d), row, 2);
        // Pushed in field order, which makes the position in this vector the index that SetValue
        // takes.
        state_->values.push_back(value);
        ++row;
    }
    // Column 3 holds no widget. It takes the spare width, so label, value and unit stay together
    // on the left.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    state_->note = new QLabel(&d);
    state_->note->setWordWrap(true);
    ui::SetTextField(state_->note, QStringLiteral("说明"));
    layout->addWidget(state_->note);
    // Takes the spare height, which pins the status line and the buttons to the bottom.
    layout->addStretch(1);

    state_->status = new QLabel(&d);
    state_->status->setWordWrap(true);
    ui::SetTextField(state_->status, QStringLiteral("状态"));
    layout->addWidget(state_->status);

    state_->actions = new QHBoxLayout();
    // This stretch and the finish button must stay the last two items of the row, because
    // AddAction counts back from the end.
    state_->actions->addStretch(1);
    auto* finish = new QPushButton(QStringLiteral("完成"), &d);
    finish->setAccessibleName(QStringLiteral("完成"));
    finish->setMinimumHeight(36);
    QObject::connect(finish, &QPushButton::clicked, &d, &QDialog::accept);
    state_->actions->addWidget(finish);
    layout->addLayout(state_->actions);

    state_->timer = new QTimer(&d);
    // One StartTick gives one tick. The handler asks for the next one when it is done, so a slow
    // reading cannot queue up further ticks.
    state_->timer->setSingleShot(true);
    // The raw state pointer stays valid for the lambda: the timer belongs to the dialog, and the
    // dialog lives inside that state.
    QObject::connect(state_->timer, &QTimer::timeout, &d, [s = state_.get()] {
        if (s->onTick)
            s->onTick();
    });
}

ScreenWindow::~ScreenWindow() = default;

void ScreenWindow::AddAction(const std::string& gbkText, std::function<void()> onPress)
{
    const QString text = ui::fromGbk(gbkText);
    auto* button = new QPushButton(text, &state_->dialog);
    button->setAccessibleName(text);
    button->setMinimumHeight(36);
    QObject::connect(button, &QPushButton::clicked, &state_->dialog, [handler = std::move(onPress)] { handler(); });
    // Inserts before the stretch and the finish button. The first action sees a count of 2 and
    // goes to index 0, the second sees 3 and goes to index 1, so actions line up from the left in
    // the order added while the finish button stays at the right.
    state_->actions->insertWidget(state_->actions->count() - 2, button);
}

void ScreenWindow::SetValue(std::size_t field, const std::string& text)
{
    // An index without a row is ignored.
    if (field < state_->values.size())
        ui::SetLiveText(state_->values[field], ui::fromGbk(text));
}

void ScreenWindow::SetStatus(const std::string& text, bool problem)
{
    state_->status->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QStringLiteral("color: #004080;"));
    ui::SetLiveText(state_->status, ui::fromGbk(text));
}

void ScreenWindow::SetNote(const std::string& text)
{
    ui::SetLiveText(state_->note, ui::fromGbk(text));
}

void ScreenWindow::OnTick(std::function<void()> onTick)
{
    state_->onTick = std::move(onTick);
}

void ScreenWindow::StartTick(int delayMs)
{
    // Starting a running timer restarts it, so the latest call sets the delay and at most one tick
    // is pending.
    state_->timer->start(delayMs);
}

int ScreenWindow::Exec()
{
    // Escape rejects the dialog, which comes back as 0; the finish button accepts it.
    return state_->dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void ShowWarning(const std::string& title, const std::string& text)
{
    QMessageBox box(QMessageBox::Warning, ui::fromGbk(title), ui::fromGbk(text), QMessageBox::Ok);
    // The screens stay on top themselves, so without this flag the warning could open underneath
    // one and block it unseen.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

int RunTextScreen(const std::string& title, const ComponentRect& rect, const std::string& caption,
                  const std::string& textName, const std::string& text)
{
    QDialog dialog(nullptr, kScreenFlags);
    dialog.setWindowTitle(ui::fromGbk(title));
    // The result is not needed: with an empty rectangle the dialog takes its size from the layout.
    Covers(dialog, rect);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(ui::fromGbk(caption), &dialog));
    auto* view = new QPlainTextEdit(&dialog);
    view->setReadOnly(true);
    view->setAccessibleName(ui::fromGbk(textName));
    view->setPlainText(ui::fromGbk(text));
    layout->addWidget(view);
    auto* finish = new QPushButton(QStringLiteral("完成"), &dialog);
    QObject::connect(finish, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(finish);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace nimla::station
