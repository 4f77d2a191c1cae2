#include "app/BenchSafety.h"

#include <cstdlib>
#include <cstring>

#include "contracts/LibraryPathsRecord.h"
#include "contracts/SysEnvRecord.h"
#include "devices/DeviceLibrarySet.h"
#include "devices/SerialSettings.h"
#include "manager/FaultReport.h"
#include "platform/FaultGuard.h"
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

}  // namespace

bool MakeBenchSafeAndReport(const std::string& reportLine)
{
    SysEnvLibrary& sysEnv = SysEnvLibrary::Instance();
    SysEnvRecord& station = gStation.record;
    std::memset(&gStation, 0, sizeof gStation);
    sysEnv.Load(1);
    platform::RunGuarded([&] { sysEnv.GetSysEnv(&station); });
    TerminateSysEnvFields(station);

    DeviceLibrarySet devices;
    devices.SetPaths(LibraryPathsFromStation(station));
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

    return !AppendFaultLogLine(station.calibDataDir, reportLine).empty();
}

const platform::IsolatedRole kBenchSafetyRole{"bench-safety", &MakeBenchSafeAndReport};

}  // namespace nimla
