/*
 * Adopts the environment's LC_CTYPE before reading the code set, because a program starts in the C
 * locale.
 */
#include "platform/Locale.h"

#include <langinfo.h>

#include <clocale>

namespace nimla::platform {

std::string ProcessCodeSet()
{
    std::setlocale(LC_CTYPE, "");
    const char* codeSet = nl_langinfo(CODESET);
    return codeSet != nullptr ? codeSet : "";
}

std::optional<ConsoleLocale> ConsoleLocaleOfProcess()
{
    return std::nullopt;
}

}  // namespace nimla::platform
