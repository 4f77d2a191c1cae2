#pragma once
#include <string>

// Where a station port name ("COM6") lives on this machine.
//
// On Windows the name is the device: "COM6" opens "\\.\COM6" (the form that
// also reaches COM10 and above); a name given already in that form is taken
// as it stands. Under Wine the prefix's dosdevices links say where COMn leads.
//
// On Linux the map is an INI file named by the environment setting
// NIMLA_PORT_MAP:
//
//   [Ports]
//   COM6=/dev/ttyUSB0
//   [Simulator]
//   Pid=4711          (written only by the bench simulator)
//
// Names match without regard to ASCII case. A name that already is a device
// path (starts with '/') is taken as it stands, so a real Linux station can
// name /dev/ttyS0 directly in its settings and needs no map at all.
//
// When the map names the bench simulator's process and that process is gone,
// resolving fails: the pseudo-terminal paths it handed out may by now belong
// to somebody's terminal, and writing commands there would be wrong.

namespace nimla::station {

class PortMap {
public:
    // Fills devicePath, or fills error with a sentence for the operator.
    static bool Resolve(const std::string& portName, std::string& devicePath, std::string& error);
};

}  // namespace nimla::station
