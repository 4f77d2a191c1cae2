#pragma once
#include <cstddef>

#include "platform/FixedText.h"

// The station configuration record that SysENV's GetSysEnv fills. Its layout
// belongs to SysENV: the texts the manager reads sit in 616-byte entries after
// a 414-byte head, and the stand-in SysENV and the manager share the size below.
// Every field is a zero-terminated GBK text of at most 615 bytes.
//
// Plain struct, no Qt: the stand-in library includes this header too.

namespace nimla {

inline constexpr std::size_t kSysEnvRecordHead = 414;
inline constexpr std::size_t kSysEnvEntryWidth = 616;
inline constexpr std::size_t kSysEnvEntryCount = 142;  // the last field read is entry 141
inline constexpr std::size_t kSysEnvRecordSize = kSysEnvRecordHead + kSysEnvEntryWidth * kSysEnvEntryCount;

// The fields the manager reads, as (member, entry number).
#define NIMLA_SYSENV_RECORD_FIELDS(X) \
    X(calibDataDir, 12) \
    X(toolScreenText, 14) \
    X(markerDynoGas, 21) \
    X(markerDynoSmokeA, 22) \
    X(markerDynoSmokeB, 23) \
    X(markerSmoke, 26) \
    X(markerDynoGasFlow, 27) \
    X(markerDyno, 28) \
    X(managerFilePath, 50) \
    X(serialLibPath, 52) \
    X(markerGas, 56) \
    X(benchLibPath, 57) \
    X(smokeBenchLibPath, 58) \
    X(dynoPortSettings, 83) \
    X(analyserPortSettings, 84) \
    X(smokeMeterPortSettings, 85) \
    X(inverterPortSettings, 87) \
    X(flowMeterPortSettings, 104) \
    X(benchAuxPortSettings, 105) \
    X(componentDir, 116) \
    X(inverterLibPath, 128) \
    X(loginComponentPath, 129) \
    X(toolComponentPath, 141)

struct SysEnvRecord {
    char head[kSysEnvRecordHead];
    char reserved0[12][kSysEnvEntryWidth];
    char calibDataDir[kSysEnvEntryWidth];  // entry 12
    char reserved13[1][kSysEnvEntryWidth];
    char toolScreenText[kSysEnvEntryWidth];  // entry 14
    char reserved15[6][kSysEnvEntryWidth];
    char markerDynoGas[kSysEnvEntryWidth];  // entry 21
    char markerDynoSmokeA[kSysEnvEntryWidth];  // entry 22
    char markerDynoSmokeB[kSysEnvEntryWidth];  // entry 23
    char reserved24[2][kSysEnvEntryWidth];
    char markerSmoke[kSysEnvEntryWidth];  // entry 26
    char markerDynoGasFlow[kSysEnvEntryWidth];  // entry 27
    char markerDyno[kSysEnvEntryWidth];  // entry 28
    char reserved29[21][kSysEnvEntryWidth];
    char managerFilePath[kSysEnvEntryWidth];  // entry 50
    char reserved51[1][kSysEnvEntryWidth];
    char serialLibPath[kSysEnvEntryWidth];  // entry 52
    char reserved53[3][kSysEnvEntryWidth];
    char markerGas[kSysEnvEntryWidth];  // entry 56
    char benchLibPath[kSysEnvEntryWidth];  // entry 57
    char smokeBenchLibPath[kSysEnvEntryWidth];  // entry 58
    char reserved59[24][kSysEnvEntryWidth];
    char dynoPortSettings[kSysEnvEntryWidth];  // entry 83
    char analyserPortSettings[kSysEnvEntryWidth];  // entry 84
    char smokeMeterPortSettings[kSysEnvEntryWidth];  // entry 85
    char reserved86[1][kSysEnvEntryWidth];
    char inverterPortSettings[kSysEnvEntryWidth];  // entry 87
    char reserved88[16][kSysEnvEntryWidth];
    char flowMeterPortSettings[kSysEnvEntryWidth];  // entry 104
    char benchAuxPortSettings[kSysEnvEntryWidth];  // entry 105
    char reserved106[10][kSysEnvEntryWidth];
    char componentDir[kSysEnvEntryWidth];  // entry 116
    char reserved117[11][kSysEnvEntryWidth];
    char inverterLibPath[kSysEnvEntryWidth];  // entry 128
    char loginComponentPath[kSysEnvEntryWidth];  // entry 129
    char reserved130[11][kSysEnvEntryWidth];
    char toolComponentPath[kSysEnvEntryWidth];  // entry 141

};

static_assert(offsetof(SysEnvRecord, calibDataDir) == 7806);
static_assert(offsetof(SysEnvRecord, toolScreenText) == 9038);
static_assert(offsetof(SysEnvRecord, markerDynoGas) == 13350);
static_assert(offsetof(SysEnvRecord, markerDynoSmokeA) == 13966);
static_assert(offsetof(SysEnvRecord, markerDynoSmokeB) == 14582);
static_assert(offsetof(SysEnvRecord, markerSmoke) == 16430);
static_assert(offsetof(SysEnvRecord, markerDynoGasFlow) == 17046);
static_assert(offsetof(SysEnvRecord, markerDyno) == 17662);
static_assert(offsetof(SysEnvRecord, managerFilePath) == 31214);
static_assert(offsetof(SysEnvRecord, serialLibPath) == 32446);
static_assert(offsetof(SysEnvRecord, markerGas) == 34910);
static_assert(offsetof(SysEnvRecord, benchLibPath) == 35526);
static_assert(offsetof(SysEnvRecord, smokeBenchLibPath) == 36142);
static_assert(offsetof(SysEnvRecord, dynoPortSettings) == 51542);
static_assert(offsetof(SysEnvRecord, analyserPortSettings) == 52158);
static_assert(offsetof(SysEnvRecord, smokeMeterPortSettings) == 52774);
static_assert(offsetof(SysEnvRecord, inverterPortSettings) == 54006);
static_assert(offsetof(SysEnvRecord, flowMeterPortSettings) == 64478);
static_assert(offsetof(SysEnvRecord, benchAuxPortSettings) == 65094);
static_assert(offsetof(SysEnvRecord, componentDir) == 71870);
static_assert(offsetof(SysEnvRecord, inverterLibPath) == 79262);
static_assert(offsetof(SysEnvRecord, loginComponentPath) == 79878);
static_assert(offsetof(SysEnvRecord, toolComponentPath) == 87270);

#define NIMLA_SYSENV_RECORD_CHECK(name, k) \
    static_assert(offsetof(SysEnvRecord, name) == kSysEnvRecordHead + kSysEnvEntryWidth * (k));
NIMLA_SYSENV_RECORD_FIELDS(NIMLA_SYSENV_RECORD_CHECK)
#undef NIMLA_SYSENV_RECORD_CHECK
static_assert(sizeof(SysEnvRecord) == kSysEnvRecordSize);

// The library writes the record without being told its size or the fields'
// widths. Cutting every field within its width right after GetSysEnv means a
// field the library left unterminated can never run on into its neighbour;
// the cut keeps a double-byte character whole or leaves it out.
inline void TerminateSysEnvFields(SysEnvRecord& record)
{
#define NIMLA_SYSENV_RECORD_TERMINATE(name, k) platform::TerminateFixedText(record.name, kSysEnvEntryWidth);
    NIMLA_SYSENV_RECORD_FIELDS(NIMLA_SYSENV_RECORD_TERMINATE)
#undef NIMLA_SYSENV_RECORD_TERMINATE
}

// GetSysEnv is told no size: a station's library that knows more entries than
// the manager reads writes them past the last field here. The program's record
// is followed by this much zero-filled room (160 entries and more), so such a
// library writes into storage of ours instead of over whatever lies next.
inline constexpr std::size_t kSysEnvRecordMargin = 128 * 1024;

struct SysEnvRecordStorage {
    SysEnvRecord record;
    char margin[kSysEnvRecordMargin];
};
static_assert(offsetof(SysEnvRecordStorage, record) == 0);
static_assert(offsetof(SysEnvRecordStorage, margin) == kSysEnvRecordSize);

// The one program-wide record: zero-filled at program start (static storage),
// filled once by GetSysEnv during the main window's initialisation.
inline SysEnvRecord& ProgramSysEnvRecord()
{
    static SysEnvRecordStorage storage{};
    return storage.record;
}

}  // namespace nimla
