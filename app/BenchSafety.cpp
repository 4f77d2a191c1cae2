#include "app/BenchSafety.h"

#include <cstdlib>
#include <cstring>

#include "app/FaultLog.h"
#include "devices/DeviceLibrarySet.h"
#include "contracts/LibraryPathsRecord.h"
#include "devices/SerialSettings.h"
#include "contracts/SysEnvRecord.h"
#include "platform/FaultGuard.h"
#include "platform/FixedText.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

namespace {

// GetSysEnv writes without being told the size: a library that writes more
// than the fields we know lands in the margin, not beyond it.
struct StationRecordWithMargin {
    SysEnvRecord record;
    char margin[256 * 1024];
};

StationRecordWithMargin gStation;

void SetLibraryPath(LibraryPathsRecord& record, std::size_t index, const char* path)
{
    if (std::strlen(path) < kLibraryPathWidth)
        platform::CopyFixedText(record.paths[index], kLibraryPathWidth, path);
}

}  // namespace

bool MakeBenchSafeAndReport(const std::string& reportLine)
{
    SysEnvLibrary& sysEnv = SysEnvLibrary::Instance();
    SysEnvRecord& station = gStation.record;
    std::memset(&gStation, 0, sizeof gStation);
    sysEnv.Load(1);
    platform::RunGuarded([&] { sysEnv.GetSysEnv(&station); });
    TerminateSysEnvFields(station);

    LibraryPathsRecord paths;
    paths.unused = 0;
    SetLibraryPath(paths, kSerialLibraryPathIndex, station.serialLibPath);
    SetLibraryPath(paths, kBenchLibraryPathIndex, station.benchLibPath);
    SetLibraryPath(paths, kSmokeBenchLibraryPathIndex, station.smokeBenchLibPath);
    SetLibraryPath(paths, kInverterLibraryPathIndex, station.inverterLibPath);
    DeviceLibrarySet devices;
    devices.SetPaths(paths);
    devices.LoadAll();

    // A library that kept its line in the dead process's memory knows of no
    // open port here: open first, so that the close really reaches the
    // device (the inverter library brings the rollers to rest on close).
    SerialSettings settings;
    ParseSerialSettings(settings, station.inverterPortSettings);
    platform::RunGuarded([&] { devices.OpenInverter(settings.port); });
    platform::RunGuarded([&] { devices.CloseDevice(DeviceKind::Inverter); });

    ParseSerialSettings(settings, station.dynoPortSettings);
    platform::RunGuarded([&] {
        devices.OpenDynoPort(settings.port, std::atoi(settings.baud), std::atoi(settings.dataBits),
                             std::atoi(settings.stopBits), settings.parity);
    });
    platform::RunGuarded([&] { devices.CloseDevice(DeviceKind::Serial); });

    return !AppendFaultReport(station.calibDataDir, reportLine).empty();
}

}  // namespace nimla
