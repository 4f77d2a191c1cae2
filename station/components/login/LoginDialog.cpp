/*
 * Builds the Qt login form and checks each attempt against the operator file. The login button
 * leads to TryLogin, where the outcome of OperatorFile::Verify decides whether the window closes
 * as accepted, stays open with a message, or closes as rejected after a warning box. The caller
 * runs exec() and reads the operator only after Accepted.
 */
#include "station/components/login/LoginDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/LiveText.h"

namespace nimla::station {

void ShowOperatorFileProblem(QWidget* parent, OperatorFile::Check check, const std::string& problem)
{
    const QString head = check == OperatorFile::Check::Missing ? QStringLiteral("找不到操作员文件, 无法登录。")
                                                               : QStringLiteral("操作员文件已损坏, 无法登录。");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("操作员登录"),
                    head + QStringLiteral("\n\n") + QString::fromUtf8(problem.c_str()), QMessageBox::Ok, parent);
    // The box may have no parent, so this hint is what keeps it above ordinary windows.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

LoginDialog::LoginDialog(std::string operatorFile)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), operatorFile_(std::move(operatorFile))
{
    setWindowTitle(QStringLiteral("操作员登录"));
    setAccessibleName(QStringLiteral("操作员登录"));
    // The widgets have the dialog as parent and the layouts are installed in it, so Qt deletes
    // them along with it.
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    name_ = new QLineEdit(this);
    name_->setAccessibleName(QStringLiteral("操作员"));
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setAccessibleName(QStringLiteral("密码"));
    form->addRow(QStringLiteral("操作员"), name_);
    form->addRow(QStringLiteral("密码"), password_);
    layout->addLayout(form);

    message_ = new QLabel(this);
    ui::SetTextField(message_, QStringLiteral("提示"));
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(message_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* login = new QPushButton(QStringLiteral("登录"), this);
    login->setAccessibleName(QStringLiteral("登录"));
    // Enter in either field presses this button.
    login->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setAccessibleName(QStringLiteral("取消"));
    buttons->addWidget(login);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The click does not call accept() directly: only a verified login may end exec() with
    // Accepted.
    connect(login, &QPushButton::clicked, this, [this] { TryLogin(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(360, 170);
}

void LoginDialog::TryLogin()
{
    // Blanks around the name are dropped, so " op1 " is looked up as "op1". The password is taken
    // exactly as typed, since blanks may belong to it.
    const QByteArray name = name_->text().trimmed().toUtf8();
    const QByteArray password = password_->text().toUtf8();
    std::string problem;
    OperatorEntry entry;
    const OperatorFile::Check check =
        OperatorFile::Verify(operatorFile_, std::string(name.constData(), static_cast<std::size_t>(name.size())),
                             std::string(password.constData(), static_cast<std::size_t>(password.size())), entry,
                             problem);
    switch (check) {
    case OperatorFile::Check::LoggedIn:
        // entry_ is set only here, before accept(), so a failed attempt never changes what
        // LoggedIn() returns.
        entry_ = entry;
        accept();
        return;
    case OperatorFile::Check::Refused:
        ui::SetLiveText(message_, QStringLiteral("操作员或密码错误, 请重新输入。"));
        // The name stays, so that only the password has to be typed again.
        password_->clear();
        password_->setFocus();
        return;
    case OperatorFile::Check::Unavailable:
        // Someone else may still log in: the window stays.
        ui::SetLiveText(message_, QStringLiteral("此操作员的密码方式在本系统上不可用, 请重新设置密码。"));
        password_->clear();
        return;
    case OperatorFile::Check::Missing:
    case OperatorFile::Check::Corrupt:
        // exec() inside blocks until the box is dismissed. The rejection that follows looks to the
        // caller like a cancel.
        ShowOperatorFileProblem(this, check, problem);
        reject();
        return;
    }
}

}  // namespace nimla::station
