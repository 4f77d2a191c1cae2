#pragma once
#include <string>

#include "manager/RecoverySeam.h"

// The fault log, "CalibManagerFault.log": one line per unsafe fault the
// window saw and per abnormal end its supervisor saw, so that the station's
// service can tell which component left the manager and where. Both write
// through AppendFaultLogLine, so where the log goes and what a line looks
// like are decided here alone. No toolkit: it is written on the way out of a
// broken toolkit state, and from the supervisor, which has none.

namespace nimla {

inline constexpr const char* kFaultLogName = "CalibManagerFault.log";

// "library=<path> entry=<entry> signal=11 address=0x1c"; signal 0 is a
// component that threw.
std::string FaultReportText(const UnsafeFault& fault);

// Appends "YYYY-MM-DD HH:MM:SS <text>" (the local time of writing) as one
// line to the log in the calibration data directory; when that is not set or
// cannot take the line, to the one in the user's state directory. A line
// break inside `text` (a path may hold one) becomes a space: a reader counts
// one report per line. Returns the path written (GBK), "" when neither place
// took the line.
std::string AppendFaultLogLine(const char* calibDataDir, const std::string& text);

// The window's line for `fault`.
std::string AppendFaultReport(const char* calibDataDir, const UnsafeFault& fault);

}  // namespace nimla
