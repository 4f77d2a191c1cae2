#include <gtest/gtest.h>

#include <string>

#include "platform/Gbk.h"

namespace nimla::platform {
namespace {

TEST(Gbk, RoundTripsTheStationsTexts)
{
    // The literal is GBK bytes in this binary.
    const std::string gbk = "举升器升";
    ASSERT_EQ(gbk, "\xBE\xD9\xC9\xFD\xC6\xF7\xC9\xFD");
    EXPECT_EQ(GbkToUtf8(gbk), "\xE4\xB8\xBE\xE5\x8D\x87\xE5\x99\xA8\xE5\x8D\x87");
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
    EXPECT_EQ(GbkToUtf8("COM6,9600"), "COM6,9600");
}

TEST(Gbk, InvalidInputHasADefinedResult)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    } toUtf8[] = {
        {"", ""},
        {std::string("\xB0", 1), fffd},              // lead byte cut at the end
        {std::string("a\xFF" "b", 3), "a" + fffd + "b"},  // never a lead byte
        {std::string("\x00z", 2), std::string("\x00z", 2)},
    };
    for (const Case& c : toUtf8)
        EXPECT_EQ(GbkToUtf8(c.in), c.out);

    EXPECT_EQ(Utf8ToGbk(std::string("\xC3", 1)), "?");
    EXPECT_EQ(Utf8ToGbk("x\xF0\x9F\x98\x80y"), "x????y");  // no GBK form: replaced byte by byte
}

TEST(Gbk, LeadBytes)
{
    EXPECT_FALSE(IsGbkLeadByte(0x7F));
    EXPECT_FALSE(IsGbkLeadByte(0x80));
    EXPECT_TRUE(IsGbkLeadByte(0x81));
    EXPECT_TRUE(IsGbkLeadByte(0xFE));
    EXPECT_FALSE(IsGbkLeadByte(0xFF));
}

}  // namespace
}  // namespace nimla::platform
