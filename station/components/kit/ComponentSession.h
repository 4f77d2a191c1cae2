#pragma once
#include <memory>
#include <string>

#include "station/components/kit/BenchDevices.h"
#include "station/components/kit/ScreenWindow.h"
#include "station/components/kit/StationEnvironment.h"

// What every demo component needs for one call: the screens' toolkit, the
// station record from SysENV, and the bench devices named in it.

namespace nimla::station {

class ComponentSession {
public:
    ComponentSession();

    // False (after telling the operator why) when the station record is not to be had.
    bool Ready(const std::string& title);
    StationEnvironment& Station() { return station_; }
    BenchDevices& Devices() { return *devices_; }

private:
    ScreenHost host_;
    StationEnvironment station_;
    std::unique_ptr<BenchDevices> devices_;
};

}  // namespace nimla::station
