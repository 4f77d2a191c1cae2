#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

// The converters are kept between calls: what one conversion leaves behind
// (a lead byte cut at the end) must not reach the next, nor another thread's.
TEST(Gbk, ConversionsDoNotInheritEachOthersState)
{
    const std::string gbk = "\xBE\xD9\xC9\xFD";
    const std::string utf8 = "\xE4\xB8\xBE\xE5\x8D\x87";
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(GbkToUtf8(std::string("x\xBE", 2)), "x\xEF\xBF\xBD");
        EXPECT_EQ(GbkToUtf8(gbk), utf8);
        EXPECT_EQ(Utf8ToGbk("\xE4\xB8"), "??");
        EXPECT_EQ(Utf8ToGbk(utf8), gbk);
    }
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                if (GbkToUtf8(gbk) != utf8 || Utf8ToGbk(utf8) != gbk || GbkToUtf8("\xBE") != "\xEF\xBF\xBD")
                    ++wrong[t];
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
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
