#pragma once
#include <string>

#include "platform/Process.h"

namespace nimla {

// After the manager ended abnormally: loads SysENV and the device libraries
// as the window does (the record's library paths and port settings), stops
// the inverter and closes the dynamometer's serial port through them, as the
// release after a launch does, then appends reportLine to the fault log of
// the station's data directory. Every device call runs guarded. True when the
// line was written.
//
// The outside libraries run in this process: the supervisor calls it in a
// process of its own (platform::RunIsolatedRole).
bool MakeBenchSafeAndReport(const std::string& reportLine);

// MakeBenchSafeAndReport as an isolated role, the report line its input.
// The Windows program serves it at its start (platform::ServeIsolatedRole).
extern const platform::IsolatedRole kBenchSafetyRole;

}  // namespace nimla
