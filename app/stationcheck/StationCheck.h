#pragma once

// The integrator's station check, a command of the program itself:
//     NimlaCalibManager --check-station [--json] [--] [<start arguments>]
// It meets the station as a start with those arguments would (a placed start
// with at least five), prints what it finds and ends: no window, no instance
// mark, nothing written. Options come first; "--" ends them, for a border
// switch that itself begins with "--".
// Exit status: 0 when every function the station's files could offer is
// offered and every library loads, 1 otherwise, 2 for malformed arguments.

namespace nimla::stationcheck {

inline constexpr const char kCheckStationSwitch[] = "--check-station";

// True when argv[1] is the check's switch, whatever follows.
bool IsStationCheckCommand(int argc, const char* const* argv);

int RunStationCheck(int argc, const char* const* argv);

}  // namespace nimla::stationcheck
