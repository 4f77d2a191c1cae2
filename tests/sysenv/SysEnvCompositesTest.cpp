// The binding's composite operations, over the stand-in (whose entries have
// meanings) and over the fixtures (which count calls and can lack names).
#include <array>
#include <cstring>
#include <string>

#include "sysenv/SysEnvBinaryRecords.h"
#include "tests/sysenv/SysEnvTestSupport.h"

namespace nimla::testing {
namespace {

using sysenv::Entry;
using sysenv::Position;

class CompositesTest : public SysEnvTest {
protected:
    TempDir dir;
    void SetUp() override
    {
        // Torque is a sub identifier, 13 * 10000 + 5, and Plain is not; GetMainIDOfParam has to
        // treat them differently.
        const std::string path = dir.Write("station.ini", "[Parameters]\nTorque=130005\nPlain=42\n");
        testing_support::SetEnv("NIMLA_STATION_FILE", path.c_str());
        UseSystemDir(NIMLA_SYSENV_STANDIN_DIR);
        ASSERT_EQ(lib.Load(1), 1);
    }
};

TEST_F(CompositesTest, FormatShiftedDate)
{
    // A year field far longer than any 100-byte scratch buffer.
    const std::string longYear = std::string(300, '0') + "2011-03-05";
    // span counts days and may be negative. The results are 1 for a written date, -2 when a field
    // is missing and 0 when the library refuses the date; in the last two cases the input text is
    // expected in the destination. Leading zeros do not change the year, so longYear still means
    // 2011.
    const struct {
        std::string date;
        std::intptr_t span;
        std::int32_t result;
        const char* written;
    } cases[] = {
        {"2011-02-26", 7, 1, "2011-03-05"},
        {"2011-3-4", 1, 1, "2011-03-05"},
        {"2012-02-28", 1, 1, "2012-02-29"},
        {"0999-12-31", 1, 1, "1000-01-01"},
        {"2011-03-06", -1, 1, "2011-03-05"},
        {"2011-03", 5, -2, "2011-03"},       // no third field: the input stays
        {"2011-02-30", 1, 0, "2011-02-30"},  // the library refuses the date
        {longYear, 1, 1, "2011-03-06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        std::array<char, 512> out;
        out.fill('#');
        EXPECT_EQ(lib.FormatShiftedDate(c.date.c_str(), c.span, out.data(), out.size()), c.result);
        EXPECT_STREQ(out.data(), c.written);
    }
}

TEST_F(CompositesTest, FormatShiftedDateStaysInsideItsDestination)
{
    char out[12];
    std::memset(out, '#', sizeof out);
    // The full result "2011-03-05" needs 11 bytes. With a size of 8 it is cut to seven characters
    // and a terminator, and out[8] must keep its fill.
    EXPECT_EQ(lib.FormatShiftedDate("2011-02-26", 7, out, 8), 1);
    EXPECT_STREQ(out, "2011-03");
    EXPECT_EQ(out[8], '#');
    EXPECT_EQ(lib.FormatShiftedDate(nullptr, 7, out, sizeof out), 0);
    EXPECT_EQ(lib.FormatShiftedDate("2011-02-26", 7, nullptr, 0), 0);
}

TEST_F(CompositesTest, MainIdentifiers)
{
    // A sub identifier is the main one times 10000 plus a number: 120003 / 10000 gives 12. Asking
    // for main identifier 1 therefore gives 0.
    EXPECT_EQ(lib.GetMainIDOfSubID(12 * 10000 + 3, 12), 12);
    EXPECT_EQ(lib.GetMainIDOfSubID(12 * 10000 + 3, 1), 0);
    EXPECT_EQ(lib.GetMainIDOfSubID(12, 0), 0);  // not a sub identifier

    EXPECT_EQ(lib.GetMainIDFromText("120003"), 12);
    // Leading blanks are skipped and reading stops at the x; -7 is no sub identifier and comes
    // back as it is.
    EXPECT_EQ(lib.GetMainIDFromText("  -7x"), -7);
    EXPECT_EQ(lib.GetMainIDFromText("abc"), 0);
    EXPECT_EQ(lib.GetMainIDFromText(nullptr), 0);

    EXPECT_EQ(lib.GetMainIDOfParam("120003", 0), 12);  // itself a sub identifier
    EXPECT_EQ(lib.GetMainIDOfParam("Torque", 0), 13);  // through the parameter table
    EXPECT_EQ(lib.GetMainIDOfParam("Plain", 0), 42);
    EXPECT_EQ(lib.GetMainIDOfParam("Unknown", 0), 0);
    EXPECT_EQ(lib.GetMainIDOfParam(nullptr, 0), 0);
}

TEST_F(CompositesTest, TrimBothTrimsOnlyWholeCharacters)
{
    // The last case is 41 41 B0 41 41 41 in bytes. Trimming single bytes from the right would take
    // three of them and leave a lone B0.
    const struct {
        const char* text;
        char c;
        const char* trimmed;
    } cases[] = {
        {"--ab--", '-', "ab"},
        {"ab", '-', "ab"},
        {"----", '-', ""},
        {"AA癆AA", 'A', "癆"},  // 癆 ends in the byte 'A' and stays whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trimmed);
        // TrimBoth changes the text in place, so the literal is copied to a writable buffer.
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(lib.TrimBoth(text, c.c), 1);
        EXPECT_STREQ(text, c.trimmed);
    }
}

TEST_F(CompositesTest, ParseResultRecordsByKind)
{
    // Records are separated by semicolons and hold kind, identifier, text and judgement. The kinds
    // here are 1, 2, 3 and 1 again.
    const std::string long50(50, 'L');
    const std::string list = "1,7,PASS,1;2,65535," + long50 + ",200;3,9,X,1;1,8,ABCDEFGHIJ,255";
    const auto first = reinterpret_cast<std::intptr_t>(list.c_str());
    // A success returns the index plus one, not the kind: the record at index 3 has kind 1 and
    // gives 4. On -2 and -3 the outputs must keep their preset values.
    const struct {
        std::intptr_t index;
        std::int32_t result;
        const char* text;
        std::int32_t identifier;
        std::int32_t judgement;
    } cases[] = {
        {0, 1, "PASS", 7, 1},
        {1, 2, long50.c_str(), 65535, 200},
        {2, -3, "untouched", -1, -1},    // a kind the binding does not know
        {3, 4, "ABCDEFGHIJ", 8, 255},    // text fills its 10 bytes, unterminated
        {9, -2, "untouched", -1, -1},    // no such result
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Both variants must agree on all but the identifier, which the plain one does not take,
        // so there it stays -1.
        for (bool indexed : {false, true}) {
            char text[128];
            std::strcpy(text, "untouched");
            std::int32_t identifier = -1, judgement = -1;
            const std::int32_t r = indexed
                                       ? lib.ParseResultRecordIdx(first, c.index, &identifier, text, sizeof text, &judgement)
                                       : lib.ParseResultRecord(first, c.index, text, sizeof text, &judgement);
            EXPECT_EQ(r, c.result);
            EXPECT_STREQ(text, c.text);
            EXPECT_EQ(judgement, c.judgement);
            EXPECT_EQ(identifier, indexed ? c.identifier : -1);
        }
    }
}

TEST_F(CompositesTest, ParseResultRecordArgumentChecks)
{
    const std::string list = "2,1," + std::string(99, 'T') + ",0";
    const auto first = reinterpret_cast<std::intptr_t>(list.c_str());
    char text[8];
    std::memset(text, '#', sizeof text);
    std::int32_t judgement = -1;
    // A zero list address gives 0 and a missing destination -1, in both cases without touching
    // judgement.
    EXPECT_EQ(lib.ParseResultRecord(0, 0, text, sizeof text, &judgement), 0);
    EXPECT_EQ(lib.ParseResultRecord(first, 0, nullptr, 0, &judgement), -1);
    EXPECT_EQ(judgement, -1);
    // A long text into a small destination is cut, not overrun.
    EXPECT_EQ(lib.ParseResultRecord(first, 0, text, 5, nullptr), 1);
    // Of the 99 characters four fit into size 5 with the terminator. The judgement pointer may be
    // null.
    EXPECT_STREQ(text, "TTTT");
    EXPECT_EQ(text[5], '#');
}

TEST_F(SysEnvTest, CompositesWithUnresolvedEntriesCallNothing)
{
    // cut is the entry that the loaded fixture library lacks.
    struct Case {
        Entry cut;
        const char* what;
    };
    for (const Case c : {Case{Entry::GetField2, "GetField2"}, Case{Entry::GetDateByTimeSpan, "GetDateByTimeSpan"}}) {
        SCOPED_TRACE(c.what);
        UseSystemDir(CutDir(Position(c.cut)));
        ASSERT_EQ(lib.Load(1), sysenv::MissingCode(Position(c.cut)));
        FixtureControl control(CutDir(Position(c.cut)));
        ASSERT_TRUE(control.Ok());
        char out[32];
        std::strcpy(out, "untouched");
        EXPECT_EQ(lib.FormatShiftedDate("2011-02-26", 7, out, sizeof out), -1000);
        EXPECT_STREQ(out, "untouched");
        // This matters most when only GetDateByTimeSpan is missing: GetField2 could be called
        // then, so a count of 0 shows that all needed entries are checked before the first call.
        EXPECT_EQ(control.Calls(Entry::GetField2), 0);
        lib.Unload();
    }

    UseSystemDir(CutDir(Position(Entry::GetMainID)));
    lib.Load(1);
    EXPECT_EQ(lib.GetMainIDFromText("120003"), -1000);
    // The missing entry is reported before the argument is looked at; with the entry present, a
    // null text gives 0.
    EXPECT_EQ(lib.GetMainIDFromText(nullptr), -1000);
}

TEST_F(SysEnvTest, GetMainIDOfSubIDCallsGetMainIDOnlyAfterTheDivisionTest)
{
    UseSystemDir(FullDir());
    ASSERT_EQ(lib.Load(1), 1);
    FixtureControl control(FullDir());
    ASSERT_TRUE(control.Ok());
    // The fixture accepts every identifier as a sub identifier.
    EXPECT_EQ(lib.GetMainIDOfSubID(12 * 10000 + 3, 1), 0);
    EXPECT_EQ(control.Calls(Entry::IsSubID_int), 1);
    EXPECT_EQ(control.Calls(Entry::GetMainID), 0);
    // The fixture answers with 7000 plus the entry's position, so this value proves that the
    // result comes from GetMainID itself.
    EXPECT_EQ(lib.GetMainIDOfSubID(12 * 10000 + 3, 12), 7000 + static_cast<int>(Position(Entry::GetMainID)));
    EXPECT_EQ(control.Calls(Entry::GetMainID), 1);

    // The list address 1 used below only has to be non-zero, to get past the argument check and
    // reach the fixture.
    std::int32_t judgement = -1;
    char text[16] = "untouched";
    // The fixture reports kind 0 (it never writes the kind): not a record kind.
    EXPECT_EQ(lib.ParseResultRecord(1, 0, text, sizeof text, &judgement), -3);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(control.Calls(Entry::ParseStdHead_Result), 1);
}

}  // namespace
}  // namespace nimla::testing
