#pragma once
#include <array>
#include <vector>

#include "mainwindow/FunctionTables.h"

namespace nimla {

// Which function buttons a station offers, decided once at start-up from the
// component files present in the component directory and, on a placed start,
// from the station marker files.
struct FunctionAvailability {
    std::array<bool, kAvailabilityFlagCount> flags{};
    std::vector<int> disabledButtons;  // in the order they are disabled
};

// markers: the marker paths of the station record, by Marker.
// A component path that would not fit the 299 characters of a component path
// field counts as absent: the launcher could not load it, and a cut path would
// name another file. An empty component directory forms no path at all.
FunctionAvailability DecideFunctionAvailability(const char* componentDir,
                                                const std::array<const char*, kMarkerCount>& markers,
                                                bool placedStart);

// The file-existence test: a file-system search for the path (wildcards take
// effect). An empty path finds nothing.
bool PathExists(const char* path);

// "%s\%s" of directory and name into a component path (at most 299
// characters). False, and out emptied, when the directory is empty or the path
// does not fit.
bool FormComponentPath(char (&out)[300], const char* componentDir, const char* fileName);

}  // namespace nimla
