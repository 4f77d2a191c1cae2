#pragma once
#include <memory>
#include <string>

#include "contracts/SysEnvRecord.h"

// The station configuration as a component sees it: like any component of the
// line, it asks the station's system environment library (SysENV.dll in the
// system directory, NIMLA_SYSTEM_DIR) for the record. Inside the manager the
// loader hands back the library the manager already has loaded.

namespace nimla::station {

class StationEnvironment {
public:
    StationEnvironment();
    ~StationEnvironment();
    StationEnvironment(const StationEnvironment&) = delete;
    StationEnvironment& operator=(const StationEnvironment&) = delete;

    // False when SysENV.dll could not be loaded or has no GetSysEnv; Error() says why.
    bool IsAvailable() const { return available_; }
    const std::string& Error() const { return error_; }
    const SysEnvRecord& Record() const { return *record_; }

    // A field as a text (GBK), never reading past its entry.
    static std::string Field(const char* field);

private:
    std::unique_ptr<SysEnvRecord> record_;
    void* library_ = nullptr;
    bool available_ = false;
    std::string error_;
};

}  // namespace nimla::station
