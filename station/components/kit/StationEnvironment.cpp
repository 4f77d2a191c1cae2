/*
 * Has the station's library fill a zeroed record during construction, and keeps the record and the
 * library handle until destruction. If the library or its GetSysEnv is not found, the record stays
 * all zeros.
 */
#include "station/components/kit/StationEnvironment.h"

#include <cstring>

#include "platform/DynamicLibrary.h"
#include "platform/Files.h"
#include "platform/FixedText.h"

namespace nimla::station {

StationEnvironment::StationEnvironment() : record_(std::make_unique<SysEnvRecord>())
{
    std::memset(record_.get(), 0, sizeof(SysEnvRecord));
    const std::string path = platform::JoinPath(platform::SystemDirectory(), "SysENV.dll");
    library_ = platform::OpenLibrary(path.c_str());
    if (library_ == nullptr) {
        error_ = "SysENV.dll not found: " + path;
        return;
    }
    using GetSysEnvFn = int (*)(void*);
    auto getSysEnv = reinterpret_cast<GetSysEnvFn>(platform::FindSymbol(library_, "GetSysEnv"));
    if (getSysEnv == nullptr) {
        error_ = path + " has no GetSysEnv";
        return;
    }
    getSysEnv(record_.get());
    available_ = true;
}

StationEnvironment::~StationEnvironment()
{
    platform::CloseLibrary(library_);
}

// The field must start an entry of kSysEnvEntryWidth bytes: that width bounds the length, so an
// entry filled to its last byte needs no terminator.
std::string StationEnvironment::Field(const char* field)
{
    return std::string(field, platform::FixedTextLength(field, kSysEnvEntryWidth));
}

}  // namespace nimla::station
