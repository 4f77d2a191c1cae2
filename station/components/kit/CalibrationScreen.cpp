#include "station/components/kit/CalibrationScreen.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

#include "ui/LiveText.h"
#include "ui/Text.h"

namespace nimla::station {

namespace {

constexpr int kPollMs = 300;
// After a failed reading the screen waits longer, so a bench that does not
// answer does not keep the screen busy with waits.
constexpr int kRetryMs = 2000;

}  // namespace

CalibrationScreen::CalibrationScreen(const QString& title, const ComponentRect& rect, BenchDevices& devices,
                                     BenchSource source, std::vector<ValueField> fields)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      devices_(devices),
      source_(source),
      fields_(std::move(fields))
{
    setWindowTitle(title);
    setAccessibleName(title);
    setObjectName(QStringLiteral("CalibrationScreen"));
    setStyleSheet(QStringLiteral("QDialog#CalibrationScreen { background: #eef3f8; border: 2px solid #4a6d8c; }"));
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width > 0 && height > 0)
        setGeometry(rect.left, rect.top, width, height);
    else
        resize(640, 420);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto* grid = new QGridLayout();
    int row = 0;
    for (const ValueField& f : fields_) {
        auto* name = new QLabel(f.label, this);
        auto* value = new QLabel(this);
        // Named by its reading, described by its field, each new reading announced.
        ui::SetTextField(value, f.label);
        ui::SetLiveText(value, QStringLiteral("--"));
        QFont valueFont = value->font();
        valueFont.setPointSize(valueFont.pointSize() + 4);
        value->setFont(valueFont);
        value->setMinimumWidth(120);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(new QLabel(f.unit, this), row, 2);
        valueLabels_.push_back(value);
        ++row;
    }
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    note_ = new QLabel(this);
    note_->setWordWrap(true);
    ui::SetTextField(note_, QStringLiteral("说明"));
    layout->addWidget(note_);
    layout->addStretch(1);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    ui::SetTextField(status_, QStringLiteral("状态"));
    layout->addWidget(status_);

    actions_ = new QHBoxLayout();
    actions_->addStretch(1);
    auto* finish = new QPushButton(QStringLiteral("完成"), this);
    finish->setAccessibleName(QStringLiteral("完成"));
    finish->setMinimumHeight(36);
    connect(finish, &QPushButton::clicked, this, &QDialog::accept);
    actions_->addWidget(finish);
    layout->addLayout(actions_);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
}

QPushButton* CalibrationScreen::AddAction(const QString& text, std::function<void()> onPress)
{
    auto* button = new QPushButton(text, this);
    button->setAccessibleName(text);
    button->setMinimumHeight(36);
    connect(button, &QPushButton::clicked, this, [handler = std::move(onPress)] { handler(); });
    actions_->insertWidget(actions_->count() - 2, button);
    return button;
}

void CalibrationScreen::SetStatus(const QString& text, bool problem)
{
    status_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QStringLiteral("color: #004080;"));
    ui::SetLiveText(status_, text);
}

void CalibrationScreen::SetNote(const QString& text)
{
    ui::SetLiveText(note_, text);
}

double CalibrationScreen::Number(const char* key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
}

void CalibrationScreen::Poll()
{
    std::map<std::string, std::string> values;
    std::string error;
    if (!devices_.Read(source_, values, error)) {
        SetStatus(QStringLiteral("读取设备失败: ") + ui::fromGbk(error), true);
        for (QLabel* l : valueLabels_)
            ui::SetLiveText(l, QStringLiteral("--"));
        timer_->start(kRetryMs);
        return;
    }
    values_ = std::move(values);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const auto it = values_.find(fields_[i].key);
        ui::SetLiveText(valueLabels_[i], it == values_.end() ? QStringLiteral("--") : ui::fromGbk(it->second));
    }
    if (onReading_)
        onReading_();
    timer_->start(kPollMs);
}

int CalibrationScreen::Run()
{
    Poll();
    return exec();
}

}  // namespace nimla::station
