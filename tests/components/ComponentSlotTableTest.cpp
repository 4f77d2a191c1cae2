// Every slot under the four conditions a guard has to handle: the entry is
// absent, returns, throws, or faults in the processor. Each call goes through
// the real loader into a fixture library that exports the slot's name with the
// slot's own parameter list and records what reached it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "components/ComponentLibrary.h"
#include "tests/components/ComponentFixture.h"
#include "tests/components/SlotInvokers.h"

namespace nimla::test {
namespace {

enum class Condition { Absent, Returns, Throws, Faults };

struct SlotCase {
    int index;
    Condition condition;
};

// The int slots whose guard answers 0 for both absent and failed calls.
bool AnswersZeroOnFailure(int slot)
{
    for (int s : {1, 21, 124, 135, 136, 139})
        if (s == slot)
            return true;
    return false;
}

ResultKind ExpectedKind(int slot)
{
    if (slot == 118)
        return ResultKind::Text;
    if (slot == 140 || (slot >= 144 && slot <= 150))
        return ResultKind::Flag;
    if (slot == 20 || slot == 137 || slot == 138 || (slot >= 141 && slot <= 143))
        return ResultKind::None;
    return ResultKind::Int;
}

void ExpectFailureValue(const SlotInvocation& r, int slot, bool faulted)
{
    switch (r.kind) {
    case ResultKind::Int:
        EXPECT_EQ(r.intValue, AnswersZeroOnFailure(slot) ? 0 : (faulted ? -1008 : -1007));
        break;
    case ResultKind::Flag:
        EXPECT_FALSE(r.flagValue);
        break;
    case ResultKind::Text:
        ASSERT_NE(r.textValue, nullptr);
        EXPECT_STREQ(r.textValue, faulted ? "CATCH-DevGetVersion" : "NULL");
        break;
    case ResultKind::None:
        break;
    }
}

// What the recording fixtures are told to return for a slot: an int far from
// the guard values, negative for odd slots; for a flag slot 0x180 (its byte
// 0x80, true) for odd slots and 0x100 (its byte 0, false) for even ones, so
// that only the 8-bit result counts.
std::int64_t ResultFor(int slot)
{
    if (ExpectedKind(slot) == ResultKind::Flag)
        return slot % 2 ? 0x180 : 0x100;
    const std::int64_t v = 0x5A000000 + slot * 7;
    return slot % 2 ? -v : v;
}

void ExpectComponentResult(const SlotInvocation& r, int slot, const FixtureHandle& fx)
{
    switch (r.kind) {
    case ResultKind::Int:
        EXPECT_EQ(r.intValue, static_cast<std::int32_t>(ResultFor(slot)));
        break;
    case ResultKind::Flag:
        EXPECT_EQ(r.flagValue, slot % 2 == 1);
        break;
    case ResultKind::Text:
        EXPECT_EQ(r.textValue, fx.Text());  // the component's own text, not a copy
        break;
    case ResultKind::None:
        break;
    }
}

void ExpectArrived(const fixture::FixtureCall& call, const SlotEntry& e, const SlotInvocation& r)
{
    EXPECT_EQ(call.slot, e.slot) << "reached an entry with another parameter list";
    const std::vector<std::int64_t> received(call.values, call.values + call.valueCount);
    EXPECT_EQ(received, r.sentArgs);
}

std::string Fixture(const char* behaviour, const SlotEntry& e)
{
    return std::string("slots_") + behaviour + "_" + std::to_string(e.occurrence);
}

class SlotGuard : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotGuard, AnswersAsTheSlotTableSays)
{
    const SlotEntry& e = kSlotEntries[GetParam().index];
    ASSERT_EQ(e.slot, GetParam().index + 1);

    switch (GetParam().condition) {
    case Condition::Absent: {
        ComponentLibrary unbound;
        const SlotInvocation r = e.invoke(unbound);
        EXPECT_EQ(r.kind, ExpectedKind(e.slot));
        ExpectFailureValue(r, e.slot, false);

        ComponentLibrary bound;
        ASSERT_TRUE(bound.Load(FixturePath("none").c_str()));
        ExpectFailureValue(e.invoke(bound), e.slot, false);
        break;
    }
    case Condition::Returns: {
        FixtureHandle fx(Fixture("record", e));
        ComponentLibrary lib;
        ASSERT_TRUE(lib.Load(fx.path()));
        fx.SetResult(ResultFor(e.slot));
        const SlotInvocation r = e.invoke(lib);
        ASSERT_EQ(fx.Log().count, 1);
        ExpectArrived(fx.Log().calls[0], e, r);
        ExpectComponentResult(r, e.slot, fx);
        break;
    }
    case Condition::Throws: {
        FixtureHandle fx(Fixture("throw", e));
        ComponentLibrary lib;
        ASSERT_TRUE(lib.Load(fx.path()));
        for (int round = 1; round <= 2; ++round) {
            const SlotInvocation r = e.invoke(lib);
            ASSERT_EQ(fx.Log().count, round) << "the component was not reached";
            ExpectArrived(fx.Log().calls[round - 1], e, r);
            ExpectFailureValue(r, e.slot, true);
            EXPECT_TRUE(lib.IsLoaded());
        }
        break;
    }
    case Condition::Faults: {
        FixtureHandle fx(Fixture("fault", e));
        ComponentLibrary lib;
        ASSERT_TRUE(lib.Load(fx.path()));
        const std::int32_t way = 1 + e.slot % 4;  // every way of faulting, spread over the slots
        fx.SetFault(way);
        const SlotInvocation faulted = e.invoke(lib);
        ASSERT_EQ(fx.Log().count, 1) << "the component was not reached";
        ExpectFailureValue(faulted, e.slot, true);
        EXPECT_TRUE(lib.IsLoaded());

        // The same binding goes on working after the fault.
        fx.SetFault(fixture::kNoFault);
        fx.SetResult(ResultFor(e.slot));
        const SlotInvocation again = e.invoke(lib);
        ASSERT_EQ(fx.Log().count, 2);
        ExpectArrived(fx.Log().calls[1], e, again);
        ExpectComponentResult(again, e.slot, fx);
        break;
    }
    }
}

std::vector<SlotCase> AllCases()
{
    std::vector<SlotCase> cases;
    for (int k = 0; k < kComponentSlotCount; ++k)
        for (Condition c : {Condition::Absent, Condition::Returns, Condition::Throws, Condition::Faults})
            cases.push_back({k, c});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<SlotCase>& info)
{
    static const char* const names[] = {"Absent", "Returns", "Throws", "Faults"};
    const SlotEntry& e = kSlotEntries[info.param.index];
    char slot[8];
    std::snprintf(slot, sizeof slot, "%03d", e.slot);
    return std::string("Slot") + slot + "_" + e.exportName + "_" +
           names[static_cast<int>(info.param.condition)];
}

INSTANTIATE_TEST_SUITE_P(AllSlots, SlotGuard, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace nimla::test
