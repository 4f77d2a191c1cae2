// Login (password box) component on Windows: the same contract as the Linux
// one (LoginComponent.cpp) with a native window. ExtDoModal shows the login
// window and fills the manager's operator record with the name, tag and
// rights level of the operator who logged in; ExtStop ends its work.
//
// The operator file is NIMLA_OPERATOR_FILE, else "operators.ini" beside this
// component's own file.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "station/components/kit/ComponentExport.h"
#include "station/components/login/LoginRecord.h"
#include "station/components/login/LoginWindow_win32.h"

namespace {

using namespace nimla::station;

HMODULE ThisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

std::string OperatorFilePath(HMODULE module)
{
    const char* set = std::getenv("NIMLA_OPERATOR_FILE");
    if (set != nullptr && *set != '\0')
        return set;
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, self, sizeof self);
    if (length == 0 || length >= sizeof self)
        return "operators.ini";
    std::string path(self, length);
    const std::size_t slash = path.find_last_of("\\/");
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "\\operators.ini";
}

}  // namespace

// Nonzero when an operator logged in; zero when the operator cancelled or the
// operator file cannot be used. Only a successful login writes the record.
NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtDoModal(void* record)
{
    if (record == nullptr)
        return 0;
    const HMODULE module = ThisModule();
    const std::string file = OperatorFilePath(module);
    // The manager's window, when it has one up, waits under the login.
    const HWND owner = GetActiveWindow();
    OperatorFile::Check why{};
    std::string problem;
    if (!OperatorFileUsable(file, why, problem)) {
        ShowOperatorFileProblem(owner, why, problem);
        return 0;
    }
    OperatorEntry who;
    if (!RunLoginWindow(module, owner, file, who))
        return 0;
    FillLoginRecord(record, who);
    return 1;
}

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtStop()
{
    return 0;
}
