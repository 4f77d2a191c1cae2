#pragma once
#include <string>

namespace nimla {

// The fault report log both the window and its supervisor append to:
// <calibDataDir>/CalibManagerFault.log when the data directory is set and the
// line can be appended there, else CalibManagerFault.log in the user's state
// directory. Returns the path written (GBK), "" when neither took the line.
std::string AppendFaultReport(const char* calibDataDir, const std::string& line);

}  // namespace nimla
