#pragma once
#include <cstdint>

#include "sysenv/SysEnvBinaryRecords.h"

namespace nimla::standin {

// `from` shifted by `days` into `to`. False (to untouched) when `from` is not
// a calendar date or the result leaves the years 1 to 9999.
bool ShiftDate(const sysenv::DateRecord& from, std::int64_t days, sysenv::DateRecord& to);

}  // namespace nimla::standin
