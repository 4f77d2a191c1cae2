#pragma once
#include <ctime>
#include <string>

#include "manager/RecoverySeam.h"

// The fault report: one line per unsafe fault in "CalibManagerFault.log", so
// that the station's service can tell which component left the manager and
// where. No Qt: it is written on the way out of a broken toolkit state.

namespace nimla {

inline constexpr const char* kFaultLogName = "CalibManagerFault.log";

// "2026-05-04 07:08:09 library=<path> entry=<entry> signal=11 address=0x1c\n";
// signal 0 is a component that threw.
std::string FaultReportLine(const UnsafeFault& fault, const std::tm& localTime);

// Appends the line for `fault` at the present local time to the log in the
// calibration data directory; when that is not set or cannot be written, to
// the one in "nimla" under the user's state directory. Returns the path
// written, "" when neither could be.
std::string AppendFaultReport(const char* calibDataDir, const UnsafeFault& fault);

}  // namespace nimla
