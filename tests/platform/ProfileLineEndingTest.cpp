// Edits of the in-memory profile engine that must not change how many lines
// a file reads as, and names that could not be read back as written.
#include <gtest/gtest.h>

#include <string>

#include "platform/ProfileText.h"

namespace nimla::platform {
namespace {

using namespace std::string_view_literals;

TEST(ProfileLineEndings, EditsNeverJoinALoneCrWithTheNextLineFeed)
{
    struct Case {
        const char* what;
        std::string_view before;
        enum { Set, DeleteKey, DeleteSection } edit;
        const char* section;
        const char* key;
        std::string_view after;
    } cases[] = {
        {"new key before a blank LF line", "[s]\rk=v\n\n[t]\n"sv, Case::Set, "s", "n",
         "[s]\rk=v\nn=1\r\n\n[t]\n"sv},
        {"deleted key between CR and LF lines", "[s]\rk=v\rx=1\n\n"sv, Case::DeleteKey, "s", "x",
         "[s]\rk=v\r\n\n"sv},
        {"deleted section after a CR line", "[a]\r[s]\nk=v\n\n[b]\n"sv, Case::DeleteSection, "s", nullptr,
         "[a]\r[b]\n"sv},
    };
    for (const Case& c : cases) {
        ProfileText text{std::string(c.before)};
        switch (c.edit) {
        case Case::Set: EXPECT_TRUE(text.SetValue(c.section, c.key, "1")) << c.what; break;
        case Case::DeleteKey: EXPECT_TRUE(text.DeleteKey(c.section, c.key)) << c.what; break;
        case Case::DeleteSection: EXPECT_TRUE(text.DeleteSection(c.section)) << c.what; break;
        }
        EXPECT_EQ(text.Bytes(), std::string(c.after)) << c.what;
    }
}

TEST(ProfileLineEndings, NewKeyStillReadsBack)
{
    ProfileText text{std::string("[s]\rk=v\n\n[t]\nz=9\n")};
    ASSERT_TRUE(text.SetValue("s", "n", "1"));
    ASSERT_TRUE(text.Value("s", "n").has_value());
    EXPECT_EQ(*text.Value("s", "n"), "1");
    ASSERT_TRUE(text.Value("t", "z").has_value());
    EXPECT_EQ(*text.Value("t", "z"), "9");
}

TEST(ProfileNames, SectionEndingInALeadByteIsRefused)
{
    // "b\x81" + "]" would read as "b" and the double-byte character 81 5D.
    EXPECT_FALSE(ProfileText::CanWrite("b\x81", "k", "v"));
    EXPECT_FALSE(ProfileText::CanWrite("\x81", "k", "v"));
    EXPECT_TRUE(ProfileText::CanWrite("b\x81\x5D", "k", "v"));  // a whole character ending in 5D
    EXPECT_TRUE(ProfileText::CanWrite("\xB0\x41", "k", "v"));
}

}  // namespace
}  // namespace nimla::platform
