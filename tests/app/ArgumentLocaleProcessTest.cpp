// The real program in a UTF-8 locale, handed an argument that is not UTF-8:
// it says so and ends with status 2 before any window or mark.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace nimla {
namespace {

namespace ts = nimla::testing_support;

TEST(ArgumentLocaleProcess, Utf8LocaleRefusesAnArgumentThatIsNotUtf8)
{
    const std::string dir = ts::MakeTempDirectory("nimla-args-");
    ASSERT_FALSE(dir.empty());
    ts::SetEnv("XDG_RUNTIME_DIR", dir.c_str());
    ts::SetEnv("QT_QPA_PLATFORM", "offscreen");
    ts::SetEnv("LC_ALL", "C.UTF-8");
    const std::string errors = dir + "/stderr";
    // 张 as GBK bytes: D5 C5 is no UTF-8.
    const ts::Child child =
        ts::Spawn(NIMLA_MANAGER, {"x", "0", "0", "851", "587", "3", "\xD5\xC5", "T01"}, errors);
    ASSERT_TRUE(child.valid());
    EXPECT_EQ(ts::WaitExitCode(child), 2);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("argument 7 is not valid UTF-8"), std::string::npos) << text.str();
    ts::UnsetEnv("LC_ALL");
    ts::UnsetEnv("XDG_RUNTIME_DIR");
    ts::RemoveTree(dir);
}

}  // namespace
}  // namespace nimla
