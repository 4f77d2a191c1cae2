#pragma once
// The record the main window hands to DeviceLibrarySet::SetPaths: a word the
// caller sets to 0 (nobody reads it), then twenty 250-byte path fields, of
// which the first four carry the serial, bench, smoke bench and inverter
// library paths in that order. The rest are reserved and not read.

#include <cstddef>
#include <cstdint>

#include "contracts/SysEnvRecord.h"
#include "platform/FixedText.h"

namespace nimla {

inline constexpr std::size_t kLibraryPathWidth = 250;
inline constexpr std::size_t kLibraryPathCount = 20;

// Index of each device library's path in LibraryPathsRecord::paths.
inline constexpr std::size_t kSerialLibraryPathIndex = 0;
inline constexpr std::size_t kBenchLibraryPathIndex = 1;
inline constexpr std::size_t kSmokeBenchLibraryPathIndex = 2;
inline constexpr std::size_t kInverterLibraryPathIndex = 3;

struct LibraryPathsRecord {
    std::int32_t unused = 0;
    char paths[kLibraryPathCount][kLibraryPathWidth] = {};
};

static_assert(offsetof(LibraryPathsRecord, unused) == 0);
static_assert(offsetof(LibraryPathsRecord, paths) == 4);
static_assert(sizeof(LibraryPathsRecord) == 4 + 20 * 250);

// The record for SetPaths from the station's four device library paths, as
// the window and the supervisor's bench safety both hand it over. A path goes
// into its 250-byte field whole or not at all: a cut path names another file.
inline LibraryPathsRecord LibraryPathsFromStation(const SysEnvRecord& station)
{
    LibraryPathsRecord record;
    const auto set = [&record](std::size_t index, const char (&path)[kSysEnvEntryWidth]) {
        if (platform::FixedTextLength(path, kSysEnvEntryWidth) < kLibraryPathWidth)
            platform::CopyFixedText(record.paths[index], kLibraryPathWidth, path);
    };
    set(kSerialLibraryPathIndex, station.serialLibPath);
    set(kBenchLibraryPathIndex, station.benchLibPath);
    set(kSmokeBenchLibraryPathIndex, station.smokeBenchLibPath);
    set(kInverterLibraryPathIndex, station.inverterLibPath);
    return record;
}

}  // namespace nimla
