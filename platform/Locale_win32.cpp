#include "platform/Locale.h"

#include <windows.h>

namespace nimla::platform {

std::string ProcessCodeSet()
{
    return "CP" + std::to_string(GetACP());
}

std::optional<ConsoleLocale> ConsoleLocaleOfProcess()
{
    ConsoleLocale locale;
    // No console (output to a pipe or a file, as under Wine from a Unix
    // shell): the bytes are read as the system's own, the ANSI code page.
    locale.outputCodePage = GetConsoleOutputCP();
    if (locale.outputCodePage == 0)
        locale.outputCodePage = GetACP();
    locale.chineseLanguage = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
    return locale;
}

}  // namespace nimla::platform
