#pragma once
#include <string>

#include "app/stationcheck/StationFacts.h"

namespace nimla::stationcheck {

// The facts as lines for an integrator at a terminal, in Chinese or English;
// GBK, as every text of the system (the caller converts for the terminal).
std::string StationReportText(const StationFacts& facts, bool chinese);

// The same facts as one JSON object, UTF-8.
std::string StationReportJson(const StationFacts& facts);

}  // namespace nimla::stationcheck
