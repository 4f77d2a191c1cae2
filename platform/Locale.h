#pragma once
#include <optional>
#include <string>

// The code set the process's locale says its texts (the command line among
// them) are written in.

namespace nimla::platform {

// Linux: nl_langinfo(CODESET) after setlocale(LC_CTYPE, "") ("UTF-8",
// "GB18030", "ANSI_X3.4-1968" for the C locale). Windows: the ANSI code page
// the A functions use, as "CP936" and the like.
std::string ProcessCodeSet();

// What a Windows console says about the terminal: the code page its output
// is shown in (the ANSI code page when the process has no console) and
// whether the user's interface language is Chinese. Linux has no such thing;
// there the environment's locale speaks for the terminal.
struct ConsoleLocale {
    unsigned outputCodePage = 0;
    bool chineseLanguage = false;
};
std::optional<ConsoleLocale> ConsoleLocaleOfProcess();

}  // namespace nimla::platform
