#pragma once
// The one owner of the four device library bindings, and the device operations
// the calibration functions and bench actions use.
//
// What a caller gets:
// - SetPaths(record): the first four path fields become the serial, bench,
//   smoke bench and inverter library paths. A field without a terminating zero
//   in its 250 bytes holds a path too long to be stored; rather than keep a cut
//   path that names another file, that library is taken as having no path.
// - LoadAll(): loads each library whose path is not empty; true when at least
//   one of them loaded. A library whose constructors fault inside the loader
//   stops the loading there (the loader may be left half-way, and a next
//   load could hang): LoadFaultedPath() names it, LoadFault() tells the fault.
//   UnloadAll(): unloads every loaded binding.
// - CloseDevice(kind): closes or stops that device through its binding (nothing
//   when the entry or library is absent, nothing for an unknown kind); always true.
// - OpenDynoPort: SetSerial then OpenSerial; false when the serial library is
//   not loaded, either entry is absent, or either throws or faults inside it.
// - Every call into a device library runs behind the fault guard: a throw or a
//   fault inside it is a failed call (a port not opened, a refused command).
// - SendDynoCommand: cdm_Sendcdminfo's truth value; false when absent.
// - OpenInverter / StartBench / StartSmokeBench: true when the library is
//   loaded and its open/start entry returned nonzero.
// - SetInverterRate: SendFreb's result unchanged (nonzero: refused); 0 when absent.
//
// The program keeps one set for its whole run, Instance(); tests construct
// their own. Destroying a set unloads nothing: unloading is UnloadAll, at exit.

#include <cstdint>

#include "devices/BenchLibrary.h"
#include "devices/InverterLibrary.h"
#include "contracts/LibraryPathsRecord.h"
#include "devices/SerialDeviceLibrary.h"
#include "devices/SmokeBenchLibrary.h"
#include "platform/FaultGuard.h"

namespace nimla {

enum class DeviceKind : std::int32_t {
    Serial = 1,      // dynamometer serial port (also lift and emergency stop)
    Bench = 2,       // exhaust gas analyser and flow meter bench
    SmokeBench = 3,  // smoke meter bench
    Inverter = 4,
};

class DeviceLibrarySet {
public:
    static DeviceLibrarySet& Instance();

    DeviceLibrarySet() = default;
    DeviceLibrarySet(const DeviceLibrarySet&) = delete;
    DeviceLibrarySet& operator=(const DeviceLibrarySet&) = delete;

    void SetPaths(const LibraryPathsRecord& record);
    bool LoadAll();
    void UnloadAll();
    bool CloseDevice(DeviceKind kind);

    bool OpenDynoPort(const char* port, std::int32_t baud, std::int32_t dataBits, std::int32_t stopBits,
                      const char* parity);
    bool SendDynoCommand(std::uint8_t code, std::int32_t first, std::int32_t second);
    bool OpenInverter(const char* port);
    std::int32_t SetInverterRate(float rate);
    bool StartBench(const char* first, const char* second, const char* third);
    bool StartSmokeBench(const char* first, const char* second);

    const char* LoadFaultedPath() const { return loadFaultedPath_; }  // "" when none
    platform::FaultInfo LoadFault() const { return loadFault_; }

    // The stored path of a device library ("" for an unknown kind).
    const char* LibraryPath(DeviceKind kind) const;

    const SerialDeviceLibrary& Serial() const { return serial_; }
    const BenchLibrary& Bench() const { return bench_; }
    const SmokeBenchLibrary& SmokeBench() const { return smokeBench_; }
    const InverterLibrary& Inverter() const { return inverter_; }

private:
    char serialPath_[kLibraryPathWidth] = {};
    char benchPath_[kLibraryPathWidth] = {};
    char smokeBenchPath_[kLibraryPathWidth] = {};
    char inverterPath_[kLibraryPathWidth] = {};
    SerialDeviceLibrary serial_;
    BenchLibrary bench_;
    SmokeBenchLibrary smokeBench_;
    InverterLibrary inverter_;
    const char* loadFaultedPath_ = "";
    platform::FaultInfo loadFault_;
};

}  // namespace nimla
