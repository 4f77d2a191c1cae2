#pragma once
#include <string>

// Appending report lines to a log file the operator or the line's service
// people read later.

namespace nimla::platform {

// Appends `line` and a line end to the file at gbkPath, made (owner-only) when
// missing. One write per line, so lines of two processes never interleave.
// False when the file cannot be opened or written.
bool AppendLogLine(const char* gbkPath, const std::string& line);

}  // namespace nimla::platform
