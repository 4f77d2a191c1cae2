#pragma once
// Binding of the serial device library, the one way to the dynamometer (and
// through it to the lift and the dynamometer's emergency stop).
//
// What a caller gets: Load(path) once (true also when it already was loaded;
// the path is then not looked at), Unload(), IsLoaded(), and one forwarding
// operation per entry point. Each forwarding operation looks only at its own
// slot: an entry the library does not export makes the truth-valued ones
// report false and the others do nothing. SetSerial, OpenSerial and CloseSerial
// return nothing of their own: SetSerial and OpenSerial are true when the entry
// exists and returned. A call that throws or faults inside the library is a
// failed call (false, or nothing done).
//
// Destroying the binding unloads nothing: unloading is explicit (Unload), done
// at exit by the program-wide DeviceLibrarySet.

#include <array>
#include <cstdint>

#include "devices/EntryPoint.h"

namespace nimla {

// Dynamometer command codes, each sent with both parameters 0.
inline constexpr std::uint8_t kDynoEmergencyStop = 0x1D;
inline constexpr std::uint8_t kDynoLiftUp = 0x1E;
inline constexpr std::uint8_t kDynoLiftDown = 0x1F;

class SerialDeviceLibrary {
public:
    using SendcdminfoEntry = std::uint8_t(NIMLA_DEVICE_CALL*)(std::uint8_t code, std::int32_t first,
                                                              std::int32_t second);
    using GetcdminfoEntry = std::uint8_t(NIMLA_DEVICE_CALL*)(std::int32_t, std::int32_t, std::int32_t);
    using OpenSerialEntry = void(NIMLA_DEVICE_CALL*)();
    using CloseSerialEntry = void(NIMLA_DEVICE_CALL*)();
    using SetSerialEntry = void(NIMLA_DEVICE_CALL*)(const char* port, std::int32_t baud, std::int32_t dataBits,
                                                    std::int32_t stopBits, const char* parity);

    // The entry points in resolve order; the only copy of their names.
    static constexpr std::array<DeviceEntryName, 5> kEntryNames{{
        {"cdm_Sendcdminfo", true},
        {"cdm_Getcdminfo", false},
        {"OpenSerial", true},
        {"CloseSerial", true},
        {"SetSerial", true},
    }};

    SerialDeviceLibrary() = default;
    SerialDeviceLibrary(const SerialDeviceLibrary&) = delete;
    SerialDeviceLibrary& operator=(const SerialDeviceLibrary&) = delete;

    bool Load(const char* path);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    // The last Load faulted inside the loader (the library's constructors).
    bool LoadFaulted() const { return loadFaulted_; }

    // True when the dynamometer accepted the command; false when the entry is absent.
    bool cdm_Sendcdminfo(std::uint8_t code, std::int32_t first, std::int32_t second) const;
    bool cdm_Getcdminfo(std::int32_t first, std::int32_t second, std::int32_t third) const;
    bool OpenSerial() const;
    void CloseSerial() const;
    bool SetSerial(const char* port, std::int32_t baud, std::int32_t dataBits, std::int32_t stopBits,
                   const char* parity) const;

private:
    platform::LibraryHandle handle_ = nullptr;
    bool loadFaulted_ = false;
    SendcdminfoEntry sendcdminfo_ = nullptr;
    GetcdminfoEntry getcdminfo_ = nullptr;
    OpenSerialEntry openSerial_ = nullptr;
    CloseSerialEntry closeSerial_ = nullptr;
    SetSerialEntry setSerial_ = nullptr;
};

}  // namespace nimla
