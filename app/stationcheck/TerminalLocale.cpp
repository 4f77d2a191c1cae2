/*
 * Settles two separate questions, whether to speak Chinese and whether to send GBK bytes, from
 * console settings or else from locale variables. The two Decide functions look only at their
 * arguments; TerminalLocaleFromEnvironment fetches the real values and picks between them.
 * ForTerminal then uses only the byte answer, to pass GBK text through or convert it.
 */
#include "app/stationcheck/TerminalLocale.h"

#include <cstdlib>

#include "platform/Gbk.h"
#include "platform/Locale.h"

namespace nimla::stationcheck {

namespace {

// Falls back to an empty literal, never null, so the callers can build a string_view from the
// result directly.
const char* FirstSet(const char* a, const char* b, const char* c)
{
    for (const char* v : {a, b, c})
        if (v != nullptr && v[0] != '\0')
            return v;
    return "";
}

// "zh_CN.GB18030@euro" -> "gb18030"; letters folded, '-' and '_' dropped so
// that "UTF-8", "utf8" and "GB_2312" compare as the C library takes them.
std::string CodeSetOf(std::string_view locale)
{
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos)
        return std::string();
    std::string_view set = locale.substr(dot + 1);
    // Without an '@', find gives npos and substr keeps the whole rest.
    set = set.substr(0, set.find('@'));
    std::string out;
    for (char c : set) {
        if (c == '-' || c == '_')
            continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

TerminalLocale DecideTerminalLocale(const char* lcAll, const char* lcMessages, const char* lcCtype,
                                    const char* lang)
{
    TerminalLocale locale;
    const std::string_view language = FirstSet(lcAll, lcMessages, lang);
    // rfind from position 0 tests the prefix only.
    locale.chinese = language.rfind("zh", 0) == 0;

    // May come from another variable than the language: with LC_ALL unset, LC_MESSAGES=en_US and
    // LC_CTYPE=zh_CN.GBK give chinese false but gbkTerminal true.
    const std::string_view ctype = FirstSet(lcAll, lcCtype, lang);
    const std::string set = CodeSetOf(ctype);
    if (set.empty())
        // Without a code set the C library takes zh_CN and zh_SG as GB2312.
        locale.gbkTerminal = ctype.rfind("zh_CN", 0) == 0 || ctype.rfind("zh_SG", 0) == 0;
    else
        locale.gbkTerminal = set == "gbk" || set == "gb2312" || set == "gb18030" || set == "cp936" ||
                             set == "euccn";
    return locale;
}

TerminalLocale DecideConsoleTerminalLocale(unsigned outputCodePage, bool chineseLanguage)
{
    TerminalLocale locale;
    locale.chinese = chineseLanguage;
    locale.gbkTerminal = outputCodePage == 936 || outputCodePage == 54936;
    return locale;
}

TerminalLocale TerminalLocaleFromEnvironment()
{
    if (const auto console = platform::ConsoleLocaleOfProcess())
        return DecideConsoleTerminalLocale(console->outputCodePage, console->chineseLanguage);
    return DecideTerminalLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LC_CTYPE"),
                                std::getenv("LANG"));
}

std::string ForTerminal(const TerminalLocale& locale, std::string_view gbk)
{
    return locale.gbkTerminal ? std::string(gbk) : platform::GbkToUtf8(gbk);
}

}  // namespace nimla::stationcheck
