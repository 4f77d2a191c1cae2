/*
 * Ties the station record to its bench devices; station_ is declared before devices_, so it exists
 * when they are built.
 */
#include "station/components/kit/ComponentSession.h"

namespace nimla::station {

ComponentSession::ComponentSession() : devices_(std::make_unique<BenchDevices>(station_)) {}

bool ComponentSession::Ready(const std::string& title)
{
    if (station_.IsAvailable())
        return true;
    ShowWarning(title, "无法读取站点配置: " + station_.Error());
    return false;
}

}  // namespace nimla::station
