// Login (password box) component: ExtDoModal shows the login window and fills
// the manager's operator record with the name, tag and rights level of the
// operator who logged in; ExtStop ends its work.
//
// The operator file is NIMLA_OPERATOR_FILE, else "operators.ini" beside this
// component's own file.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/QtHost.h"
#include "station/components/login/LoginDialog.h"
#include "station/components/login/LoginRecord.h"

namespace {

using namespace nimla::station;

std::string OperatorFilePath()
{
    const char* set = std::getenv("NIMLA_OPERATOR_FILE");
    if (set != nullptr && *set != '\0')
        return set;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&OperatorFilePath), &info) != 0 && info.dli_fname != nullptr) {
        std::string self = info.dli_fname;
        const std::size_t slash = self.rfind('/');
        return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/operators.ini";
    }
    return "operators.ini";
}

}  // namespace

// Nonzero when an operator logged in; zero when the operator cancelled or the
// operator file cannot be used. Only a successful login writes the record.
NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtDoModal(void* record)
{
    if (record == nullptr)
        return 0;
    QtHost host;
    const std::string file = OperatorFilePath();
    OperatorFile::Check why{};
    std::string problem;
    if (!OperatorFileUsable(file, why, problem)) {
        ShowOperatorFileProblem(nullptr, why, problem);
        return 0;
    }
    LoginDialog dialog(file);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    FillLoginRecord(record, dialog.LoggedIn());
    return 1;
}

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtStop()
{
    return 0;
}
