#pragma once
#include <string>

// The operator file is replaced whole: written beside itself, flushed, then
// renamed over the old one, so a reader sees the old file or the new one and
// never half of either. Only the user who writes it may read it (mode 600 on
// Linux; on Windows a protected access list naming that user alone).

namespace nimla::station {

// False, with problem saying why, when the file could not be replaced; the
// old file is then untouched and no temporary file stays behind.
bool ReplaceOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& problem);

}  // namespace nimla::station
