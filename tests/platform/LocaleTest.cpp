// The code set the command line is read in comes from the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/Locale.h"
#include "tests/support/TestSupport.h"

namespace nimla::platform {
namespace {

namespace ts = nimla::testing_support;

#if defined(_WIN32)
// The stations (and Wine here, run in the Chinese locale) use code page 936.
TEST(Locale, AnsiCodePageOfTheStation)
{
    EXPECT_EQ(ProcessCodeSet(), "CP936");
}
#else
class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ts::UnsetEnv("LC_ALL");
        ts::UnsetEnv("LOCPATH");
        std::setlocale(LC_CTYPE, "C");
        if (!dir_.empty())
            ts::RemoveTree(dir_);
    }
    std::string dir_;
};

TEST_F(LocaleTest, CodeSetOfTheEnvironmentsLocale)
{
    ts::SetEnv("LC_ALL", "C.UTF-8");
    EXPECT_EQ(ProcessCodeSet(), "UTF-8");
    ts::SetEnv("LC_ALL", "C");
    EXPECT_EQ(ProcessCodeSet(), "ANSI_X3.4-1968");

    // A Chinese station's own locale, compiled for this test.
    dir_ = ts::MakeTempDirectory("nimla-locale-");
    ASSERT_FALSE(dir_.empty());
    const std::string made = dir_ + "/zh_CN.GB18030";
    const std::string command = "localedef -i zh_CN -f GB18030 '" + made + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    if (std::system(("test -d '" + made + "'").c_str()) != 0)
        GTEST_SKIP() << "localedef could not make zh_CN.GB18030";
    ts::SetEnv("LOCPATH", dir_.c_str());
    ts::SetEnv("LC_ALL", "zh_CN.GB18030");
    EXPECT_EQ(ProcessCodeSet(), "GB18030");
}
#endif

}  // namespace
}  // namespace nimla::platform
