/*
 * Puts the device prefix before a port name unless it is already there; only an empty name fails,
 * and whether the port exists is not checked.
 */
#include "station/devices/PortMap.h"

namespace nimla::station {

bool PortMap::Resolve(const std::string& portName, std::string& devicePath, std::string& error)
{
    if (portName.empty()) {
        error = "no port is named";
        return false;
    }
    static const std::string kDevicePrefix = "\\\\.\\";
    devicePath = portName.rfind(kDevicePrefix, 0) == 0 ? portName : kDevicePrefix + portName;
    return true;
}

}  // namespace nimla::station
