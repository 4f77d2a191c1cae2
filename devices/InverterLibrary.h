#pragma once
// Binding of the inverter library, which drives the dynamometer's frequency
// inverter.
//
// What a caller gets: Load / Unload / IsLoaded as for SerialDeviceLibrary, and
// one forwarding operation per entry point, each looking only at its own slot.
// With its entry absent OpenFreb and SendFreb give 0 and CloseFreb does nothing.
// SendFreb's result is passed on unchanged: nonzero means the rate was refused,
// so an absent entry (0) never reads as a refusal. A call that throws or faults
// inside the library fails: OpenFreb 0, SendFreb kInverterRateFaulted.

#include <array>
#include <cstdint>

#include "devices/EntryPoint.h"

namespace nimla {

inline constexpr std::int32_t kInverterRateFaulted = -1;

class InverterLibrary {
public:
    using OpenFrebEntry = std::int32_t(NIMLA_DEVICE_CALL*)(const char* port);
    using SendFrebEntry = std::int32_t(NIMLA_DEVICE_CALL*)(float rate);
    using CloseFrebEntry = void(NIMLA_DEVICE_CALL*)();

    // The entry points in resolve order; the only copy of their names.
    static constexpr std::array<DeviceEntryName, 3> kEntryNames{{
        {"OpenFreb", true},
        {"SendFreb", true},
        {"CloseFreb", true},
    }};

    InverterLibrary() = default;
    InverterLibrary(const InverterLibrary&) = delete;
    InverterLibrary& operator=(const InverterLibrary&) = delete;

    bool Load(const char* path);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    // The last Load faulted inside the loader (the library's constructors).
    bool LoadFaulted() const { return loadFaulted_; }

    // Nonzero when the inverter port is open.
    std::int32_t OpenFreb(const char* port) const;
    std::int32_t SendFreb(float rate) const;
    void CloseFreb() const;

private:
    platform::LibraryHandle handle_ = nullptr;
    bool loadFaulted_ = false;
    OpenFrebEntry openFreb_ = nullptr;
    SendFrebEntry sendFreb_ = nullptr;
    CloseFrebEntry closeFreb_ = nullptr;
};

}  // namespace nimla
