// The stand-in SysENV.dll loaded through the binding, fed from real station
// files: the record, GetField, GetVers, GetLangueString, and station files
// that are missing, empty or hold over-long values.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "contracts/SysEnvRecord.h"
#include "platform/FixedText.h"
#include "platform/Gbk.h"
#include "tests/sysenv/SysEnvTestSupport.h"

namespace nimla::testing {
namespace {

// Station files are UTF-8 whatever the execution character set is.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class StandInTest : public SysEnvTest {
protected:
    TempDir dir;

    // Sets the station file variable and the system directory before Load, so that both are in
    // place when the library comes in. A failed assertion returns from this function only, and the
    // test body goes on.
    void LoadWith(const std::string& stationFileText)
    {
        const std::string path = dir.Write("station.ini", stationFileText);
        testing_support::SetEnv("NIMLA_STATION_FILE", path.c_str());
        UseSystemDir(NIMLA_SYSENV_STANDIN_DIR);
        ASSERT_EQ(lib.Load(1), 1);
    }
};

// The record inside a larger buffer whose margin must stay untouched.
class GuardedRecord {
public:
    static constexpr std::size_t kMargin = 256;
    static constexpr unsigned char kFill = 0xA5;
    // The record itself is filled with 0xA5 as well as the margin. A byte the library leaves alone
    // thus shows up as non-zero in OnlyFieldsWritten.
    GuardedRecord() : bytes_(kSysEnvRecordSize + kMargin, kFill) {}
    // Points into bytes_, so it is valid only as long as this object.
    SysEnvRecord* Record() { return reinterpret_cast<SysEnvRecord*>(bytes_.data()); }
    bool MarginUntouched() const
    {
        return std::all_of(bytes_.begin() + kSysEnvRecordSize, bytes_.end(), [](unsigned char b) { return b == kFill; });
    }
    // Every byte outside the listed fields is zero.
    bool OnlyFieldsWritten() const
    {
        // Marks the bytes of each listed field: entry k starts at kSysEnvRecordHead +
        // kSysEnvEntryWidth * k. What stays unmarked, the head included, must have been set to
        // zero by the library.
        std::vector<bool> inField(kSysEnvRecordSize, false);
#define NIMLA_TEST_MARK(name, k)                                                                             \
    std::fill_n(inField.begin() + static_cast<std::ptrdiff_t>(kSysEnvRecordHead + kSysEnvEntryWidth * (k)), \
                kSysEnvEntryWidth, true);
        NIMLA_SYSENV_RECORD_FIELDS(NIMLA_TEST_MARK)
#undef NIMLA_TEST_MARK
        for (std::size_t i = 0; i < kSysEnvRecordSize; ++i)
            if (!inField[i] && bytes_[i] != 0)
                return false;
        return true;
    }

private:
    std::vector<unsigned char> bytes_;
};

// A field's name for failure messages and a pointer to its text inside the record, which must
// outlive the view.
struct FieldView {
    const char* name;
    const char* field;
};

std::vector<FieldView> Fields(const SysEnvRecord& r)
{
    return {
#define NIMLA_TEST_VIEW(name, k) {#name, r.name},
        NIMLA_SYSENV_RECORD_FIELDS(NIMLA_TEST_VIEW)
#undef NIMLA_TEST_VIEW
    };
}

TEST_F(StandInTest, ExportsEveryName)
{
    // An empty station file is enough to load; the second Load shows that loading again also
    // reports 1.
    LoadWith("");
    EXPECT_EQ(lib.Load(1), 1);
}

TEST_F(StandInTest, GetSysEnvFillsEveryFieldByName)
{
    // A distinct text per field, with Chinese so the conversion shows.
    std::string ini = "[SysEnv]\n";
    // Filled by the same field list that Fields expands, so both have the same order and can be
    // compared by index.
    std::vector<std::pair<std::string, std::string>> expected;
#define NIMLA_TEST_VALUE(name, k)                                                      \
    {                                                                                  \
        const std::string value = Utf8(u8"站点") + #name + "-" + std::to_string(k);    \
        ini += std::string(#name) + " = " + value + "\n";                             \
        expected.emplace_back(#name, platform::Utf8ToGbk(value));                      \
    }
    NIMLA_SYSENV_RECORD_FIELDS(NIMLA_TEST_VALUE)
#undef NIMLA_TEST_VALUE
    LoadWith(ini);

    GuardedRecord guarded;
    EXPECT_EQ(lib.GetSysEnv(guarded.Record()), 1);
    const auto fields = Fields(*guarded.Record());
    // Fatal, because the loop below indexes expected with the positions of fields.
    ASSERT_EQ(fields.size(), expected.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(std::string(fields[i].field), expected[i].second) << fields[i].name;
    // One field is checked against a written-out text, independent of the macro that built the
    // others: entry 83 must hold its own name and number. The plain literal matches only if the
    // execution character set is GBK, while the station file is UTF-8.
    EXPECT_EQ(std::string(guarded.Record()->dynoPortSettings), std::string("站点dynoPortSettings-83"));
    EXPECT_TRUE(guarded.OnlyFieldsWritten());
    EXPECT_TRUE(guarded.MarginUntouched());
}

TEST_F(StandInTest, StationFileDefaultsToStationIniInTheSystemDirectory)
{
    TempDir system;
    std::filesystem::copy_file(std::string(NIMLA_SYSENV_STANDIN_DIR) + "/SysENV.dll", system.File("SysENV.dll"));
    system.Write("station.ini", "[SysEnv]\ncomponentDir=/from/system/dir\n");
    // With the variable set, the library would have a named station file and the default would not
    // be tested.
    testing_support::UnsetEnv("NIMLA_STATION_FILE");
    UseSystemDir(system.Path());
    ASSERT_EQ(lib.Load(1), 1);
    GuardedRecord guarded;
    lib.GetSysEnv(guarded.Record());
    EXPECT_STREQ(guarded.Record()->componentDir, "/from/system/dir");
}

// Station files that hold nothing usable or too much: the record stays
// well-formed, every field ends inside its entry, nothing spills over.
TEST_F(StandInTest, BadStationFilesLeaveAWellFormedRecord)
{
    const std::string longAscii(2000, 'x');
    std::string longChinese;
    // Each of these characters takes two bytes in GBK, so the value is 800 bytes long after
    // conversion.
    for (int i = 0; i < 400; ++i)
        longChinese += Utf8(u8"测");
    const std::string overLimit = "/lib/" + std::string(300, 'p');  // longer than a 249-character path field

    // result is what GetSysEnv must return: 0 for the missing file alone, 1 even for a file
    // without a single usable key.
    struct Case {
        const char* what;
        bool writeFile;
        std::string text;
        int result;
    } cases[] = {
        {"missing file", false, "", 0},
        {"empty file", true, "", 1},
        {"no sections, keys before any section", true, "componentDir=/nowhere\nnot a line\n[", 1},
        {"over-long values", true,
         "[SysEnv]\ncalibDataDir=" + longAscii + "\ntoolScreenText=" + longChinese + "\nserialLibPath=" + overLimit +
             "\ncomponentDir=" + longAscii + "\ninverterLibPath=short\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.writeFile ? dir.Write("bad.ini", c.text) : dir.File("absent.ini");
        testing_support::SetEnv("NIMLA_STATION_FILE", path.c_str());
        UseSystemDir(NIMLA_SYSENV_STANDIN_DIR);
        ASSERT_EQ(lib.Load(1), 1);

        GuardedRecord guarded;
        EXPECT_EQ(lib.GetSysEnv(guarded.Record()), c.result);
        EXPECT_TRUE(guarded.MarginUntouched());
        EXPECT_TRUE(guarded.OnlyFieldsWritten());
        // A length below the entry width means that a terminator lies inside the entry.
        for (const FieldView& f : Fields(*guarded.Record()))
            EXPECT_LT(platform::FixedTextLength(f.field, kSysEnvEntryWidth), kSysEnvEntryWidth) << f.name;

        const SysEnvRecord& r = *guarded.Record();
        // Without a [SysEnv] section all fields must be empty, also componentDir, whose key stands
        // before any section in the third case.
        if (c.text.find("[SysEnv]") == std::string::npos) {
            for (const FieldView& f : Fields(r))
                EXPECT_STREQ(f.field, "") << f.name;
            continue;
        }
        // The 2000 characters are cut to 615, which leaves room for the terminator.
        EXPECT_EQ(std::string(r.calibDataDir), std::string(615, 'x'));
        EXPECT_EQ(std::string(r.componentDir), std::string(615, 'x'));
        // Cut on a character boundary: whole double-byte characters only.
        const std::string gbk = platform::Utf8ToGbk(longChinese);
        // 615 bytes would end in half a character, so the cut falls at 614, that is 307 whole
        // characters.
        EXPECT_EQ(std::string(r.toolScreenText), gbk.substr(0, 614));
        EXPECT_EQ(std::string(r.serialLibPath), overLimit);
        EXPECT_STREQ(r.inverterLibPath, "short");
        EXPECT_STREQ(r.markerDynoGas, "");  // the neighbour of toolScreenText's entry
        lib.Unload();
    }
}

TEST_F(StandInTest, GetFieldSplitsAtCommas)
{
    LoadWith("");
    const char* settings = "COM6,9600,NONE,8,1";
    // An empty field that exists gives 1, as in "a,,c" at index 1 or the empty source at index 0.
    // An index past the last field or below zero gives 0.
    const struct {
        const char* source;
        std::int32_t index;
        const char* field;
        std::int32_t result;
    } cases[] = {
        {settings, 0, "COM6", 1},  {settings, 1, "9600", 1}, {settings, 2, "NONE", 1}, {settings, 3, "8", 1},
        {settings, 4, "1", 1},     {settings, 5, "", 0},     {settings, -1, "", 0},    {"a,,c", 1, "", 1},
        {"中文,端口", 1, "端口", 1}, {"", 0, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " #" + std::to_string(c.index));
        // The fill shows that a terminator is written in every case, also when the result is 0.
        std::array<char, 64> out;
        out.fill('#');
        EXPECT_EQ(lib.GetField(c.source, out.data(), c.index), c.result);
        EXPECT_STREQ(out.data(), c.field);
    }
}

TEST_F(StandInTest, GetField2StepsOverDoubleByteCharacters)
{
    LoadWith("");
    // 癆 is B0 41: its second byte is an ASCII 'A', which is the separator here.
    const char* source = "癆A9A";
    char out[16] = {};
    // The source bytes are B0 41 41 39 41. Splitting byte by byte would end field 0 after B0;
    // stepping over the pair gives B0 41 for field 0 and "9" for field 1.
    EXPECT_EQ(lib.GetField2(reinterpret_cast<std::intptr_t>(source), reinterpret_cast<std::intptr_t>(out), 0, 'A'), 1);
    EXPECT_STREQ(out, "癆");
    EXPECT_EQ(lib.GetField2(reinterpret_cast<std::intptr_t>(source), reinterpret_cast<std::intptr_t>(out), 1, 'A'), 1);
    EXPECT_STREQ(out, "9");
}

TEST_F(StandInTest, GetVersReadsTheVersionTable)
{
    // Longer than the 255 characters that the lookup below is expected to deliver.
    const std::string longVersion(400, '7');
    LoadWith(Utf8(u8"[Versions]\n/srv/station/NimlaCalibManager=1.0.2.3\nBrannoc.cal=2.0.1.0\n"
                  u8"组件.cal=版本3\nLong.cal=") +
             longVersion + "\n");
    // A key may be a whole path or just a file name. The name is expected to be found behind
    // either kind of slash and whatever the case of its letters: C:\cal\brannoc.CAL finds
    // Brannoc.cal.
    const struct {
        const char* path;
        std::int32_t result;
        std::string version;  // what the destination holds afterwards
    } cases[] = {
        {"/srv/station/NimlaCalibManager", 1, "1.0.2.3"},
        {"/any/where/Brannoc.cal", 1, "2.0.1.0"},
        {"C:\\cal\\brannoc.CAL", 1, "2.0.1.0"},
        {"/x/组件.cal", 1, "版本3"},
        {"/x/Long.cal", 1, std::string(255, '7')},
        {"/x/Unknown.cal", 0, "untouched"},
        {"", 0, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char out[1024];
        // The preset text shows that an unknown or empty path leaves the destination as it was.
        std::strcpy(out, "untouched");
        EXPECT_EQ(lib.GetVers(c.path, out), c.result);
        EXPECT_EQ(std::string(out), c.version);
    }
}

TEST_F(StandInTest, GetLangueStringLooksUpDisplayTexts)
{
    // A text without an entry comes back unchanged, as the third lookup shows.
    LoadWith(Utf8(u8"[Texts]\n举升器升=Lift up\n标定检测工具=标定检测工具V2\n"));
    EXPECT_STREQ(lib.GetLangueString("举升器升"), "Lift up");
    EXPECT_STREQ(lib.GetLangueString("标定检测工具"), "标定检测工具V2");
    EXPECT_STREQ(lib.GetLangueString("举升器降"), "举升器降");
    EXPECT_STREQ(lib.GetLangueString(""), "");
}

}  // namespace
}  // namespace nimla::testing
