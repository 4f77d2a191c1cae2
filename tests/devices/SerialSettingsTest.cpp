// ParseSerialSettings against the station's stand-in system environment
// library, whose GetField writes whole fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/DeviceLibrarySet.h"
#include "devices/SerialSettings.h"
#include "platform/FixedText.h"
#include "sysenv/SysEnvLibrary.h"
#include "tests/devices/DeviceFixture.h"

using nimla::ParseSerialSettings;
using nimla::SerialSettings;

namespace {

// A fill byte that is neither a terminator nor a character of the texts parsed here (it is 'Z' in
// ASCII), so any byte written over it can be seen.
constexpr unsigned char kSentinel = 0x5A;

// Shares one loaded SysEnvLibrary among all tests of the suite, because ParseSerialSettings takes
// its fields through that library's GetField. A test that unloads it has to load it again before
// it ends.
class SerialSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The system directory is where the binding looks for SysENV.dll.
#if defined(_WIN32)
        _putenv_s("NIMLA_SYSTEM_DIR", NIMLA_STANDIN_SYSTEM_DIR);
#else
        // The variable has to be set before Load, which looks in that directory. The final 1
        // replaces a value already present in the environment.
        setenv("NIMLA_SYSTEM_DIR", NIMLA_STANDIN_SYSTEM_DIR, 1);
#endif
        ASSERT_EQ(nimla::SysEnvLibrary::Instance().Load(1), 1);
    }
    static void TearDownTestSuite() { nimla::SysEnvLibrary::Instance().Unload(); }
};

// The text of a fixed field, and whether every byte after its terminator is
// still the sentinel (a spill from a neighbour would show there).
struct FieldCheck {
    // When the field has no terminator, text holds its full width and restUntouched is false.
    std::string text;
    bool restUntouched;
};

// Measures the text within the width, then checks the bytes behind its terminator. For "COM6", n
// is 4, byte 4 is the terminator and checking starts at byte 5. Without a terminator n equals
// width, so the check starts out false and the loop does not run.
FieldCheck Inspect(const char* field, std::size_t width)
{
    const std::size_t n = nimla::platform::FixedTextLength(field, width);
    FieldCheck check{std::string(field, n), n < width};
    for (std::size_t i = n + 1; i < width; ++i)
        if (static_cast<unsigned char>(field[i]) != kSentinel)
            check.restUntouched = false;
    return check;
}

// For fields the parser must not touch at all: unlike Inspect it allows no terminator, so even one
// zero written at the start is noticed.
bool AllSentinel(const char* field, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        if (static_cast<unsigned char>(field[i]) != kSentinel)
            return false;
    return true;
}

TEST(SerialSettingsRecord, StartsWithTheStationDefaults)
{
    const SerialSettings record;
    EXPECT_STREQ(record.port, "COM1");
    EXPECT_STREQ(record.baud, "9600");
    EXPECT_STREQ(record.parity, "NONE");
    EXPECT_STREQ(record.dataBits, "8");
    EXPECT_STREQ(record.stopBits, "1");
    // The default text names COM6 while the default port is COM1. The two are independent
    // defaults, and neither is derived from the other.
    EXPECT_STREQ(record.settingsText, "COM6,9600,NONE,8,1");
    EXPECT_STREQ(record.componentPath, "");
}

TEST_F(SerialSettingsTest, SplitsFieldsCutAtTheirWidthsAndLeavesTheRestAlone)
{
    const std::string port300(300, 'P');   // longer than a 100-byte work buffer
    const std::string port700(700, 'Q');   // longer than any record text
    const std::string long40(40, '9');
    // The expected columns hold what is left after cutting. Parity has 10 bytes, so the 12
    // characters NONEXXXXXXXX become the 9 of NONEXXXXX plus a terminator. Fields the text does
    // not have are expected to be empty.
    struct Case {
        const char* name;
        std::string text;
        const char* port;
        const char* baud;
        const char* parity;
        const char* dataBits;
        const char* stopBits;
    } cases[] = {
        {"plain", "COM6,9600,NONE,8,1", "COM6", "9600", "NONE", "8", "1"},
        {"other values", "COM12,115200,EVEN,7,2", "COM12", "115200", "EVEN", "7", "2"},
        {"port of 40", std::string(40, 'C') + ",9600,NONE,8,1", "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC", "9600", "NONE",
         "8", "1"},
        {"baud of 40", "COM6," + long40 + ",NONE,8,1", "COM6", "9999999999999999999999999999999", "NONE", "8", "1"},
        {"parity of 12", "COM6,9600,NONEXXXXXXXX,8,1", "COM6", "9600", "NONEXXXXX", "8", "1"},
        {"bits of 10", "COM6,9600,NONE,8888888888,1111111111", "COM6", "9600", "NONE", "888888888", "111111111"},
        {"port of 300", port300 + ",9600,NONE,8,1", "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP", "9600", "NONE", "8", "1"},
        {"text of 700", port700, "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", "", "", "", ""},
        {"two fields", "COM3,4800", "COM3", "4800", "", "", ""},
        {"empty", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SerialSettings record;
        // Overwrites the constructor's defaults too, so that a field the parser skipped shows the
        // sentinel instead of a plausible default.
        std::memset(static_cast<void*>(&record), kSentinel, sizeof record);
        ParseSerialSettings(record, c.text.c_str());

        // Pairs each field with its own sizeof, so that the loop below checks it against its real
        // width rather than a shared one.
        const struct {
            const char* what;
            const char* field;
            std::size_t width;
            const char* expected;
        } fields[] = {
            {"port", record.port, sizeof record.port, c.port},
            {"baud", record.baud, sizeof record.baud, c.baud},
            {"parity", record.parity, sizeof record.parity, c.parity},
            {"dataBits", record.dataBits, sizeof record.dataBits, c.dataBits},
            {"stopBits", record.stopBits, sizeof record.stopBits, c.stopBits},
        };
        for (const auto& f : fields) {
            const FieldCheck check = Inspect(f.field, f.width);
            EXPECT_EQ(check.text, f.expected) << c.name << ": " << f.what;
            // GetField writes whole fields, so handing it a record field directly would spill past
            // the text or into the next field. The untouched remainder shows that only the text
            // and its terminator were stored.
            EXPECT_TRUE(check.restUntouched) << c.name << ": " << f.what;
        }
        // These two fields belong to the caller; the parser fills just the five port fields, even
        // for the text of 700 characters.
        EXPECT_TRUE(AllSentinel(record.settingsText, sizeof record.settingsText)) << c.name;
        EXPECT_TRUE(AllSentinel(record.componentPath, sizeof record.componentPath)) << c.name;
    }
}

TEST_F(SerialSettingsTest, KeepsSettingsTextAndComponentPathOfAFilledRecord)
{
    SerialSettings record;
    nimla::platform::CopyFixedText(record.settingsText, "COM9,2400,ODD,7,2");
    nimla::platform::CopyFixedText(record.componentPath, "/srv/station/components/Brannoc.cal");
    // The argument differs from settingsText on purpose: the parser works from what it is given
    // and neither reads nor updates the stored text.
    ParseSerialSettings(record, "COM6,9600,NONE,8,1");
    EXPECT_STREQ(record.port, "COM6");
    EXPECT_STREQ(record.stopBits, "1");
    EXPECT_STREQ(record.settingsText, "COM9,2400,ODD,7,2");
    EXPECT_STREQ(record.componentPath, "/srv/station/components/Brannoc.cal");

    // A second text replaces every field, however long the first ones were.
    ParseSerialSettings(record, "COM10,19200,EVEN,7,2");
    EXPECT_STREQ(record.port, "COM10");
    EXPECT_STREQ(record.baud, "19200");
    EXPECT_STREQ(record.parity, "EVEN");
    EXPECT_STREQ(record.dataBits, "7");
    EXPECT_STREQ(record.stopBits, "2");

    // No text at all reads as an empty one.
    ParseSerialSettings(record, nullptr);
    // Null clears the fields left by the previous parse; keeping the old COM10 would pass off
    // stale settings as current ones.
    EXPECT_STREQ(record.port, "");
    EXPECT_STREQ(record.stopBits, "");
    EXPECT_STREQ(record.componentPath, "/srv/station/components/Brannoc.cal");
}

TEST_F(SerialSettingsTest, ParsedSettingsReachSetSerialAsNumbers)
{
    nimla::test::DeviceFixture fixture(nimla::test::DeviceFixturePath("serial_device"));
    // Only the serial path is filled in, and one library that loads is enough for LoadAll to
    // succeed.
    nimla::LibraryPathsRecord paths;
    nimla::platform::CopyFixedText(paths.paths[nimla::kSerialLibraryPathIndex], fixture.Path());
    nimla::DeviceLibrarySet set;
    set.SetPaths(paths);
    ASSERT_TRUE(set.LoadAll());

    SerialSettings record;
    ParseSerialSettings(record, "COM6,9600,NONE,8,1");
    // The argument order differs from the text: parity is third in COM6,9600,NONE,8,1 but last in
    // the call. The record stores text, so the caller converts the numbers; atoi gives 0 for an
    // empty field.
    EXPECT_TRUE(set.OpenDynoPort(record.port, std::atoi(record.baud), std::atoi(record.dataBits),
                                 std::atoi(record.stopBits), record.parity));
    EXPECT_EQ(fixture.Log(), "SetSerial(COM6,9600,8,1,NONE)\nOpenSerial()\n");
    set.UnloadAll();
}

TEST_F(SerialSettingsTest, WithoutGetFieldEveryPortFieldComesOutEmpty)
{
    // Takes away the library shared by the whole suite, so GetField is not available to the
    // parser.
    nimla::SysEnvLibrary::Instance().Unload();
    // The record starts with defaults such as COM1 and 9600, so the empty fields below prove that
    // the parser cleared them and did not simply give up early.
    SerialSettings record;
    nimla::platform::CopyFixedText(record.componentPath, "/srv/c/Fyrdel.cal");
    ParseSerialSettings(record, "COM6,9600,NONE,8,1");
    ParseSerialSettings(record, nullptr);
    EXPECT_STREQ(record.port, "");
    EXPECT_STREQ(record.baud, "");
    EXPECT_STREQ(record.parity, "");
    EXPECT_STREQ(record.dataBits, "");
    EXPECT_STREQ(record.stopBits, "");
    EXPECT_STREQ(record.settingsText, "COM6,9600,NONE,8,1");
    EXPECT_STREQ(record.componentPath, "/srv/c/Fyrdel.cal");
    // Restores the shared library for tests that run after this one; without it their fields would
    // all come out empty.
    ASSERT_EQ(nimla::SysEnvLibrary::Instance().Load(1), 1);
}

}  // namespace
