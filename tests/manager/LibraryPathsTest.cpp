// The device library paths as the window and the supervisor's bench safety
// both hand them to the device libraries: each station field into its own
// 250-byte slot, whole or not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "contracts/LibraryPathsRecord.h"

namespace nimla::test {
namespace {

TEST(LibraryPaths, EachStationPathGoesWholeIntoItsSlotOrNotAtAll)
{
    const struct {
        const char* name;
        std::size_t length;  // of the serial library's path
        bool kept;
    } cases[] = {
        {"short", 20, true},
        {"just fits with its terminator", kLibraryPathWidth - 1, true},
        {"one byte too long", kLibraryPathWidth, false},
        {"the whole station field, unterminated", kSysEnvEntryWidth, false},
    };
    for (const auto& c : cases) {
        static SysEnvRecord station;
        std::memset(&station, 0, sizeof station);
        std::memset(station.serialLibPath, 'S', c.length);
        std::strcpy(station.benchLibPath, "/lib/bench.so");
        std::strcpy(station.smokeBenchLibPath, "/lib/smoke.so");
        std::strcpy(station.inverterLibPath, "/lib/inverter.so");

        const LibraryPathsRecord record = LibraryPathsFromStation(station);
        EXPECT_EQ(0, record.unused) << c.name;
        EXPECT_EQ(c.kept ? std::string(c.length, 'S') : std::string(),
                  std::string(record.paths[kSerialLibraryPathIndex]))
            << c.name;
        EXPECT_STREQ("/lib/bench.so", record.paths[kBenchLibraryPathIndex]) << c.name;
        EXPECT_STREQ("/lib/smoke.so", record.paths[kSmokeBenchLibraryPathIndex]) << c.name;
        EXPECT_STREQ("/lib/inverter.so", record.paths[kInverterLibraryPathIndex]) << c.name;
        for (std::size_t k = 4; k < kLibraryPathCount; ++k)
            EXPECT_EQ('\0', record.paths[k][0]) << c.name << " slot " << k;
        EXPECT_EQ('\0', record.paths[kSerialLibraryPathIndex][kLibraryPathWidth - 1]) << c.name;
    }
}

}  // namespace
}  // namespace nimla::test
