#pragma once
// Binding of the smoke meter bench library.
//
// What a caller gets: Load / Unload / IsLoaded as for SerialDeviceLibrary, and
// one forwarding operation per entry point, each looking only at its own slot:
// with its entry absent, or throwing or faulting inside the library, an
// operation gives 0 or does nothing. The system calls
// DBENCHStartStr (nonzero: the bench started) and DBENCHStop; DBENCHStart and
// DBENCHPerformFunc are bound but the system never calls them.

#include <array>
#include <cstdint>

#include "devices/EntryPoint.h"

namespace nimla {

class SmokeBenchLibrary {
public:
    using StartEntry = std::int32_t(NIMLA_DEVICE_CALL*)(std::int32_t, std::int32_t);
    using StopEntry = void(NIMLA_DEVICE_CALL*)();
    using PerformFuncEntry = std::int32_t(NIMLA_DEVICE_CALL*)(std::int32_t, std::int32_t, std::int32_t,
                                                              std::int32_t);
    using StartStrEntry = std::int32_t(NIMLA_DEVICE_CALL*)(const char*, const char*);

    // The entry points in resolve order; the only copy of their names.
    static constexpr std::array<DeviceEntryName, 4> kEntryNames{{
        {"DBENCHStart", false},
        {"DBENCHStop", true},
        {"DBENCHPerformFunc", false},
        {"DBENCHStartStr", true},
    }};

    SmokeBenchLibrary() = default;
    SmokeBenchLibrary(const SmokeBenchLibrary&) = delete;
    SmokeBenchLibrary& operator=(const SmokeBenchLibrary&) = delete;

    bool Load(const char* path);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    // The last Load faulted inside the loader (the library's constructors).
    bool LoadFaulted() const { return loadFaulted_; }

    std::int32_t DBENCHStart(std::int32_t first, std::int32_t second) const;
    void DBENCHStop() const;
    std::int32_t DBENCHPerformFunc(std::int32_t first, std::int32_t second, std::int32_t third,
                                   std::int32_t fourth) const;
    std::int32_t DBENCHStartStr(const char* first, const char* second) const;

private:
    platform::LibraryHandle handle_ = nullptr;
    bool loadFaulted_ = false;
    StartEntry start_ = nullptr;
    StopEntry stop_ = nullptr;
    PerformFuncEntry performFunc_ = nullptr;
    StartStrEntry startStr_ = nullptr;
};

}  // namespace nimla
