// The call orders of the login, the tool functions, the launcher's ExtShow and
// the exit's ExtParamSave, against fixture components that record every call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "components/ComponentSequences.h"
#include "tests/components/ComponentFixture.h"

namespace nimla::test {
namespace {

// Slot numbers in call order, so one vector comparison checks which entries ran, in what order and
// that no others did. The second bound keeps the index below kMaxCalls should count ever exceed
// it.
std::vector<int> SlotsCalled(const FixtureHandle& fx)
{
    std::vector<int> slots;
    for (int k = 0; k < fx.Log().count && k < fixture::FixtureLog::kMaxCalls; ++k)
        slots.push_back(fx.Log().calls[k].slot);
    return slots;
}

// Comparing the whole vector checks the number of recorded arguments as well as their values. A
// pointer appears as its integer value and a rectangle as four values: left, top, right, bottom.
std::vector<std::int64_t> ValuesOf(const fixture::FixtureCall& call)
{
    return {call.values, call.values + call.valueCount};
}

// A record the size of the main window's login record, in a sentinel-filled
// buffer so that writes beyond it show.
struct LoginRecordBuffer {
    static constexpr std::size_t kRecordSize = 654;
    // The 64 bytes after the record belong to the test; UntouchedFrom reads them too, so an
    // overrun shows even when the record itself is as expected.
    unsigned char bytes[kRecordSize + 64];
    LoginRecordBuffer() { std::memset(bytes, 0xA5, sizeof bytes); }
    bool UntouchedFrom(std::size_t from) const
    {
        for (std::size_t k = from; k < sizeof bytes; ++k)
            if (bytes[k] != 0xA5)
                return false;
        return true;
    }
};

TEST(LoginSequence, MissingComponentIsReportedAndNothingIsCalled)
{
    LoginRecordBuffer record;
    // Starts as the opposite of the expected answer, so the check passes only if the sequence
    // writes the flag itself. The cases that do load start from false for the same reason.
    bool loaded = true;
    EXPECT_EQ(RunLoginSequence(FixturePath("no-such-login").c_str(), record.bytes, &loaded), 0);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(record.UntouchedFrom(0));
}

TEST(LoginSequence, CallsExtDoModalThenExtStopAndFreesTheComponent)
{
    // Zero, positive and negative answers must all come back unchanged, and none of them may skip
    // ExtStop.
    for (const std::int64_t answer : {0, 1, -5}) {
        FixtureHandle fx("slots_record_1");
        int unloaded = 0;
        fx.SetUnloadMark(&unloaded);
        fx.SetResult(answer);
        LoginRecordBuffer record;
        bool loaded = false;
        const std::int32_t outcome = RunLoginSequence(fx.path(), record.bytes, &loaded);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(outcome, answer);
        // Slot 109 is ExtDoModal and slot 9 is ExtStop. This has to be an ASSERT, because the next
        // check indexes the first logged call.
        ASSERT_EQ(SlotsCalled(fx), (std::vector<int>{109, 9}));
        // The component must receive the address of the caller's record, not of a copy, since it
        // fills in the record through that pointer.
        EXPECT_EQ(ValuesOf(fx.Log().calls[0]),
                  (std::vector<std::int64_t>{reinterpret_cast<std::intptr_t>(record.bytes)}));
        // The test's handle kept it loaded: the sequence's own reference is gone
        // once closing ours frees it.
        fx.Release();
        EXPECT_EQ(unloaded, 1);
    }
}

TEST(LoginSequence, OutcomeWhenEntriesAreMissingOrFail)
{
    // No ExtStop: its guard answers EXT_NOT_FOUND, the outcome stays ExtDoModal's.
    {
        FixtureHandle fx("subset");
        fx.SetResult(3);
        LoginRecordBuffer record;
        bool loaded = false;
        EXPECT_EQ(RunLoginSequence(fx.path(), record.bytes, &loaded), 3);
        EXPECT_TRUE(loaded);
        // Three bytes are compared so that the terminating zero counts; the sentinel must then be
        // intact from byte 3 onwards.
        EXPECT_EQ(std::memcmp(record.bytes, "op", 3), 0);
        EXPECT_TRUE(record.UntouchedFrom(3));
    }
    // No ExtDoModal: EXT_NOT_FOUND, nonzero, so the caller's rights check decides
    // on the record as it was.
    {
        LoginRecordBuffer record;
        bool loaded = false;
        EXPECT_EQ(RunLoginSequence(FixturePath("none").c_str(), record.bytes, &loaded), EXT_NOT_FOUND);
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(record.UntouchedFrom(0));
    }
    // ExtDoModal faults: EXT_EXCEPTION, and ExtStop is still called.
    for (std::int32_t way : {fixture::kNullWrite, fixture::kIllegalInstruction, fixture::kDivideByZero,
                             fixture::kBusError}) {
        FixtureHandle fx("slots_fault_1");
        // Only slot 109 faults, so ExtStop in slot 9 can return normally. Both still appear in the
        // log because the fixture records a call before it faults.
        fx.SetFault(way, 109);
        LoginRecordBuffer record;
        bool loaded = false;
        EXPECT_EQ(RunLoginSequence(fx.path(), record.bytes, &loaded), EXT_EXCEPTION) << way;
        EXPECT_EQ(SlotsCalled(fx), (std::vector<int>{109, 9})) << way;
        EXPECT_TRUE(record.UntouchedFrom(0));
    }
}

// Unlike the login, the tool sequence works on a binding owned by the caller. Each test gets a
// new, unbound one, and checks IsLoaded afterwards to see that the sequence unloaded it.
class ToolSequence : public ::testing::Test {
protected:
    ComponentLibrary tool;
    const std::intptr_t mainWindow = static_cast<std::intptr_t>(0x7A11D00D);
    // The negative origin shows whether signs survive the call: it must arrive as -8 and -31, not
    // as large positive numbers.
    const ComponentRect screen{-8, -31, 1600, 1200};
};

TEST_F(ToolSequence, CallsUseDbInitPrintScreenReleaseAndUnloads)
{
    FixtureHandle fx("tool");
    const char title[] = "速度校验";  // GBK bytes, with a trail byte in the ASCII range
    const char screenText[] = "工位]1";
    RunToolSequence(tool, fx.path(), mainWindow, title, screenText, screen);

    // The four slots are the UseDb, Init, PrintScreen and Release calls of the test's name, in the
    // order they must run.
    ASSERT_EQ(SlotsCalled(fx), (std::vector<int>{42, 47, 31, 14}));
    EXPECT_EQ(ValuesOf(fx.Log().calls[0]), (std::vector<std::int64_t>{0}));
    EXPECT_EQ(ValuesOf(fx.Log().calls[1]), (std::vector<std::int64_t>{mainWindow, 0}));
    const fixture::FixtureCall& print = fx.Log().calls[2];
    // The first two values are addresses, so both texts must be handed on without copying; the
    // text checks below then compare their contents.
    EXPECT_EQ(ValuesOf(print),
              (std::vector<std::int64_t>{reinterpret_cast<std::intptr_t>(title),
                                         reinterpret_cast<std::intptr_t>(screenText), -8, -31, 1600, 1200}));
    EXPECT_STREQ(print.text1, title);
    EXPECT_STREQ(print.text2, screenText);
    EXPECT_TRUE(fx.Log().calls[3].valueCount == 0);
    EXPECT_FALSE(tool.IsLoaded());
}

TEST_F(ToolSequence, WithoutTitleOrWithoutPrintScreenStillReleases)
{
    {
        FixtureHandle fx("tool");
        // A null title skips slot 31 alone. Release and unloading must still follow.
        RunToolSequence(tool, fx.path(), mainWindow, nullptr, "x", screen);
        EXPECT_EQ(SlotsCalled(fx), (std::vector<int>{42, 47, 14}));
        EXPECT_FALSE(tool.IsLoaded());
    }
    {
        // Here a title is given but the component has no print-screen entry, so the log must come
        // out the same as without a title.
        FixtureHandle fx("tool_noscreen");
        RunToolSequence(tool, fx.path(), mainWindow, "损耗", "x", screen);
        EXPECT_EQ(SlotsCalled(fx), (std::vector<int>{42, 47, 14}));
        EXPECT_FALSE(tool.IsLoaded());
    }
}

TEST_F(ToolSequence, ThrowingInitDoesNotStopTheSequence)
{
    FixtureHandle fx("tool_initthrows");
    RunToolSequence(tool, fx.path(), mainWindow, "烟度标定", "x", screen);
    // The init call in slot 47 is logged although it throws, and its failure holds back neither
    // the print call nor the release.
    EXPECT_EQ(SlotsCalled(fx), (std::vector<int>{42, 47, 31, 14}));
    EXPECT_FALSE(tool.IsLoaded());
}

TEST_F(ToolSequence, MissingToolComponentCallsNothing)
{
    RunToolSequence(tool, FixturePath("no-such-tool").c_str(), mainWindow, "损耗", "x", screen);
    EXPECT_FALSE(tool.IsLoaded());
}

TEST(DirectCalls, ExtShowTellsMissingLibraryMissingEntryReturnAndFault)
{
    // Right and bottom are the largest and smallest 32-bit values. The smallest is written as a
    // subtraction because 2147483648 does not fit an int, so negating it would not give an int
    // constant.
    const ComponentRect host{10, -20, 2147483647, -2147483647 - 1};
    EXPECT_EQ(CallExtShow(FixturePath("no-such-component").c_str(), 1, host), DirectCall::NotLoaded);

    {
        FixtureHandle fx("none");
        int unloaded = 0;
        fx.SetUnloadMark(&unloaded);
        EXPECT_EQ(CallExtShow(fx.path(), 1, host), DirectCall::NoEntry);
        fx.Release();
        EXPECT_EQ(unloaded, 1) << "a component without ExtShow is freed";
    }
    {
        FixtureHandle fx("slots_record_1");
        int unloaded = 0;
        fx.SetUnloadMark(&unloaded);
        EXPECT_EQ(CallExtShow(fx.path(), 9, host), DirectCall::Returned);
        ASSERT_EQ(SlotsCalled(fx), (std::vector<int>{10}));
        // The leading argument 9 comes first, followed by the rectangle's four edges, each
        // unchanged.
        EXPECT_EQ(ValuesOf(fx.Log().calls[0]),
                  (std::vector<std::int64_t>{9, 10, -20, 2147483647, -2147483647 - 1}));
        fx.Release();
        EXPECT_EQ(unloaded, 1);
    }
    for (const char* name : {"slots_throw_1", "slots_fault_1"}) {
        FixtureHandle fx(name);
        // Without a slot argument the fault applies to every entry, so ExtShow in slot 10 is
        // covered.
        fx.SetFault(fixture::kNullWrite);  // the throwing one throws regardless
        EXPECT_EQ(CallExtShow(fx.path(), 5, host), DirectCall::Faulted) << name;
        EXPECT_EQ(SlotsCalled(fx), (std::vector<int>{10}));
    }
}

TEST(DirectCalls, ExtParamSaveGetsTheOperatorTagInAWritable500ByteBuffer)
{
    // Longer than the 500-byte buffer, to cover a tag that cannot fit whole. The log keeps 63
    // bytes of text, hence the 63 letters expected below.
    const std::string longTag(700, 'T');
    const struct {
        const char* tag;
        std::string expected;  // as the fixture saw it, at most 63 bytes kept
    } cases[] = {
        {"张工07", "张工07"},
        {"", ""},
        {longTag.c_str(), std::string(63, 'T')},
    };
    for (const auto& c : cases) {
        FixtureHandle fx("slots_record_1");
        // Makes the fixture read its pointer argument as text, which fills text1. This has to be
        // asked for, as the slot table test passes the same fixtures pointers that lead nowhere.
        fx.InspectTexts(true);
        EXPECT_EQ(CallExtParamSave(fx.path(), c.tag), DirectCall::Returned);
        ASSERT_EQ(SlotsCalled(fx), (std::vector<int>{22}));
        EXPECT_EQ(std::string(fx.Log().calls[0].text1), c.expected);
    }
    EXPECT_EQ(CallExtParamSave(FixturePath("none").c_str(), "x"), DirectCall::NoEntry);
    EXPECT_EQ(CallExtParamSave(FixturePath("no-such-component").c_str(), "x"), DirectCall::NotLoaded);

    FixtureHandle fx("slots_fault_1");
    fx.SetFault(fixture::kDivideByZero);
    EXPECT_EQ(CallExtParamSave(fx.path(), "x"), DirectCall::Faulted);
}

}  // namespace
}  // namespace nimla::test
