#pragma once
#include <QDialog>

#include <string>

#include "station/components/login/OperatorFile.h"

class QLabel;
class QLineEdit;

// The login window: operator and password, checked against the operator file
// at each attempt. A wrong password says so and lets the operator try again
// or cancel; a missing or corrupt operator file says so and cancels.

namespace nimla::station {

class LoginDialog : public QDialog {
public:
    explicit LoginDialog(std::string operatorFile);

    // The operator who logged in (valid after exec() returned Accepted).
    const OperatorEntry& LoggedIn() const { return entry_; }

private:
    void TryLogin();
    void RefuseFile(OperatorFile::Check check, const std::string& problem);

    std::string operatorFile_;
    OperatorEntry entry_;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* message_ = nullptr;
};

// Shows why the operator file cannot be used (a message box, OK only).
void ShowOperatorFileProblem(QWidget* parent, OperatorFile::Check check, const std::string& problem);

}  // namespace nimla::station
