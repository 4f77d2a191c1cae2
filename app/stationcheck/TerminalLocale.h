#pragma once
#include <string>
#include <string_view>

// How the station check speaks to the terminal it was started from: Chinese
// or English by the locale's language, and the locale's code set for the
// bytes. The system's texts are GBK; a GBK-family terminal takes them as they
// are, every other one gets UTF-8 (a code set that has no Chinese characters
// could not show the station's texts at all).

namespace nimla::stationcheck {

struct TerminalLocale {
    bool chinese = false;
    bool gbkTerminal = false;
};

// The POSIX order: LC_ALL over LC_MESSAGES over LANG for the language, LC_ALL
// over LC_CTYPE over LANG for the code set. Null or empty values do not count.
TerminalLocale DecideTerminalLocale(const char* lcAll, const char* lcMessages, const char* lcCtype,
                                    const char* lang);
// A Windows console: code page 936 (and 54936, GB18030) takes the GBK bytes
// as they are, every other one UTF-8; Chinese when the user's language is.
TerminalLocale DecideConsoleTerminalLocale(unsigned outputCodePage, bool chineseLanguage);
// The console's word where the system has consoles, else the environment's.
TerminalLocale TerminalLocaleFromEnvironment();

// A GBK text as the terminal wants its bytes.
std::string ForTerminal(const TerminalLocale& locale, std::string_view gbk);

}  // namespace nimla::stationcheck
