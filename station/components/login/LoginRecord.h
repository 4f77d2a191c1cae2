#pragma once
#include <string>

#include "station/components/login/OperatorFile.h"

// What the Linux and the Windows login components do around their windows.

namespace nimla::station {

// Before the window opens: a file nobody can log in with is explained
// instead (the check names which box: Missing or Corrupt).
bool OperatorFileUsable(const std::string& path, OperatorFile::Check& why, std::string& problem);

// The operator who logged in, into the manager's LoginUserRecord: name and
// tag in GBK, each cut to its field, the rights level at byte 150; no other
// byte is written.
void FillLoginRecord(void* record, const OperatorEntry& who);

}  // namespace nimla::station
