/*
 * Checks how the terminal's language and its byte encoding are chosen, and that text is converted
 * to match. The two results are independent: Chinese text may go out as UTF-8, and a GBK terminal
 * may be set to English. One test feeds locale variables, another a Windows console code page, and
 * the middle one converts a literal for both encodings.
 */
#include <gtest/gtest.h>

#include "app/stationcheck/TerminalLocale.h"

namespace nimla::stationcheck {
namespace {

// A null pointer stands for an unset variable, "" for one that is set but empty.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lcCtype;
    const char* lang;
    bool chinese;
    bool gbkTerminal;
};

TEST(TerminalLocale, LanguageAndCodeSetFollowThePosixOrder)
{
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false, false},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", true, false},
        {nullptr, nullptr, nullptr, "zh_CN.utf8", true, false},
        {nullptr, nullptr, nullptr, "zh_CN.GBK", true, true},
        {nullptr, nullptr, nullptr, "zh_CN.gb18030", true, true},
        {nullptr, nullptr, nullptr, "zh_CN.GB2312@x", true, true},
        {nullptr, nullptr, nullptr, "zh_CN", true, true},    // the C library's zh_CN is GB2312
        {nullptr, nullptr, nullptr, "zh_TW", true, false},
        {nullptr, nullptr, nullptr, "en_US.GBK", false, true},
        {"", nullptr, nullptr, "zh_CN.UTF-8", true, false},  // an empty LC_ALL does not count
        {"C", nullptr, nullptr, "zh_CN.GBK", false, false},
        {nullptr, "zh_CN.UTF-8", nullptr, "en_US.UTF-8", true, false},
        {nullptr, nullptr, "zh_CN.GBK", "en_US.UTF-8", false, true},  // LC_CTYPE sets only the bytes
        {nullptr, "en_US.UTF-8", "en_US.UTF-8", "zh_CN.GBK", false, false},
    };
    // LC_ALL beats LC_MESSAGES for the language and LC_CTYPE for the bytes, and LANG comes last.
    // With LC_ALL "C" and LANG "zh_CN.GBK", both results are therefore false.
    for (const LocaleCase& c : cases) {
        const TerminalLocale locale = DecideTerminalLocale(c.lcAll, c.lcMessages, c.lcCtype, c.lang);
        const std::string label = std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") +
                                  " " + (c.lcCtype ? c.lcCtype : "-") + " " + (c.lang ? c.lang : "-");
        EXPECT_EQ(locale.chinese, c.chinese) << label;
        EXPECT_EQ(locale.gbkTerminal, c.gbkTerminal) << label;
    }
}

TEST(TerminalLocale, GbkTextReachesTheTerminalInItsCodeSet)
{
    // This source's narrow literals are GBK bytes.
    const std::string gbk = "烟度校准";
    EXPECT_EQ(ForTerminal(TerminalLocale{true, true}, gbk), gbk);
    // The cast is needed where u8 literals have type char8_t, which std::string does not take.
    EXPECT_EQ(ForTerminal(TerminalLocale{true, false}, gbk), std::string(reinterpret_cast<const char*>(u8"烟度校准")));
}

TEST(TerminalLocale, WindowsConsoleCodePageDecidesTheBytes)
{
    // The code page alone settles the bytes: 936 gives GBK even without Chinese, and 1252 does not
    // give it even with Chinese.
    const struct {
        unsigned codePage;
        bool chineseLanguage;
        bool gbkTerminal;
    } cases[] = {
        {936, true, true}, {54936, true, true}, {65001, true, false},
        {437, false, false}, {1252, true, false}, {936, false, true},
    };
    for (const auto& c : cases) {
        const TerminalLocale locale = DecideConsoleTerminalLocale(c.codePage, c.chineseLanguage);
        EXPECT_EQ(locale.chinese, c.chineseLanguage) << c.codePage;
        EXPECT_EQ(locale.gbkTerminal, c.gbkTerminal) << c.codePage;
    }
}

}  // namespace
}  // namespace nimla::stationcheck
