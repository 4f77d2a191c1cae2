#pragma once
#include <array>
#include <vector>

#include "manager/FunctionTables.h"
#include "contracts/SysEnvRecord.h"

// No toolkit here: the station check decides with these rules outside any window.

namespace nimla {

// Why a component's buttons are held back, or None.
enum class UnusableReason {
    None,
    NoComponentDirectory,  // componentDir is empty: no path is formed
    ComponentPathTooLong,  // the path would not fit a 299-character component path field
    ComponentMissing,      // the component file is not there
    NoMarker,              // placed start, none of the component's marker files found
    NeverOnPlacedStart,    // placed start, a component without a marker list (Marrowin.cal)
};

// The decision for one component, in the terms the rules use.
struct ComponentDecision {
    int component = 0;
    char path[300] = {};   // empty when no path could be formed
    bool exists = false;
    bool markerTested = false;
    int markerFound = -1;  // position in the component's marker list of the first marker found
    UnusableReason reason = UnusableReason::None;
    bool Usable() const { return reason == UnusableReason::None; }
};

// Why a function button is not offered: its component's reason, or, for the
// tool button 1008, that it is never offered.
struct ButtonDecision {
    int button = 0;
    int component = 0;
    bool offered = false;
    UnusableReason reason = UnusableReason::None;  // the component's
    bool neverOffered = false;                     // the tool button's own rule
};

// Which function buttons a station offers, decided once at start-up from the
// component files present in the component directory and, on a placed start,
// from the station marker files.
struct FunctionAvailability {
    std::array<bool, kAvailabilityFlagCount> flags{};
    std::vector<int> disabledButtons;  // in the order they are disabled
    std::array<ComponentDecision, kComponentCount> components{};
};

// The function buttons subject to availability, in the order of the rules.
inline constexpr std::array<int, 13> kAvailabilityButtons{1001, 1003, 1004, 1005, 1012, 1013, 1018,
                                                          1006, 1007, 1008, 1010, 1011, 1016};

// The button whose flag is cleared on every start.
constexpr int ToolButton()
{
    for (const SweepButton& sweep : kSweepButtons)
        if (sweep.flag == kToolButtonFlag)
            return sweep.button;
    return 0;
}

// markers: the marker paths of the station record, by Marker.
std::array<const char*, kMarkerCount> StationMarkers(const SysEnvRecord& station);

// The one rule for one component.
ComponentDecision DecideComponent(int component, const char* componentDir,
                                  const std::array<const char*, kMarkerCount>& markers, bool placedStart);

// Every component's decision, and what the window takes from them: the flags
// and the buttons to disable.
FunctionAvailability DecideFunctionAvailability(const char* componentDir,
                                                const std::array<const char*, kMarkerCount>& markers,
                                                bool placedStart);

// One button of kAvailabilityButtons as the decisions leave it.
ButtonDecision DecideButton(const FunctionAvailability& availability, int button);

// The file-existence test: a file-system search for the path (wildcards take
// effect). An empty path finds nothing.
bool PathExists(const char* path);

// "%s\%s" of directory and name into a component path (at most 299
// characters). False, and out emptied, when the directory is empty or the path
// does not fit.
bool FormComponentPath(char (&out)[300], const char* componentDir, const char* fileName);

}  // namespace nimla
