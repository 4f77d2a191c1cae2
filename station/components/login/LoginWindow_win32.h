#pragma once
#include <windows.h>

#include <string>

#include "station/components/login/OperatorFile.h"

// The login window on Windows: a dialog of its own, built in memory (the
// component carries no resources), run modally inside ExtDoModal as the Qt
// one is. Operator and password, checked against the operator file at each
// attempt; a wrong password says so and lets the operator try again or
// cancel; a missing or corrupt operator file says so and cancels. Texts are
// GBK through the A functions.

namespace nimla::station {

inline constexpr char kLoginTitle[] = "操作员登录";
// The controls, by id, for whatever reads or drives the window from outside.
inline constexpr int kLoginNameEdit = 1001;
inline constexpr int kLoginPasswordEdit = 1002;
inline constexpr int kLoginMessage = 1003;

// True when an operator logged in; entry is then theirs.
bool RunLoginWindow(HINSTANCE module, HWND owner, const std::string& operatorFile, OperatorEntry& entry);

// Why the operator file cannot be used (a message box, OK only).
void ShowOperatorFileProblem(HWND owner, OperatorFile::Check check, const std::string& problem);

}  // namespace nimla::station
