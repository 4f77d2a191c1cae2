/*
 * Decides which function buttons a station offers by looking for component and marker files on
 * disk. DecideFunctionAvailability runs DecideComponent on each component and turns an unusable
 * one, through kUnusableRules, into buttons to disable and flags to clear; ManagerCore disables
 * those buttons at start-up and keeps the flags for its later sweeps. DecideButton goes the other
 * way, from a button back to its component's reason, and needs a finished result. No state is kept
 * between calls.
 */
#include "manager/FunctionAvailability.h"

#include "platform/Files.h"

namespace nimla {

bool PathExists(const char* path)
{
    return path != nullptr && path[0] != '\0' && platform::AnyFileMatches(path);
}

bool FormComponentPath(char (&out)[300], const char* componentDir, const char* fileName)
{
    out[0] = '\0';
    // On the stations an empty directory puts the file at the drive root; on
    // this platform the file-system root is never the right place.
    if (componentDir == nullptr || componentDir[0] == '\0')
        return false;
    return platform::JoinPath(out, sizeof out, componentDir, fileName);
}

// The array holds pointers into the station record, not copies, so the record must outlive it.
std::array<const char*, kMarkerCount> StationMarkers(const SysEnvRecord& station)
{
    std::array<const char*, kMarkerCount> markers{};
    markers[static_cast<int>(Marker::DynoGas)] = station.markerDynoGas;
    markers[static_cast<int>(Marker::DynoSmokeA)] = station.markerDynoSmokeA;
    markers[static_cast<int>(Marker::DynoSmokeB)] = station.markerDynoSmokeB;
    markers[static_cast<int>(Marker::Smoke)] = station.markerSmoke;
    markers[static_cast<int>(Marker::DynoGasFlow)] = station.markerDynoGasFlow;
    markers[static_cast<int>(Marker::Dyno)] = station.markerDyno;
    markers[static_cast<int>(Marker::Gas)] = station.markerGas;
    return markers;
}

// The tests run in a fixed order and the first to fail sets the reason. `component` indexes the
// tables unchecked, so it must lie in 0 to 6.
ComponentDecision DecideComponent(int component, const char* componentDir,
                                  const std::array<const char*, kMarkerCount>& markers, bool placedStart)
{
    ComponentDecision d;
    d.component = component;
    if (componentDir == nullptr || componentDir[0] == '\0') {
        d.reason = UnusableReason::NoComponentDirectory;
        return d;
    }
    if (!FormComponentPath(d.path, componentDir, kComponentFileNames[component])) {
        d.reason = UnusableReason::ComponentPathTooLong;
        return d;
    }
    d.exists = PathExists(d.path);
    if (!d.exists) {
        d.reason = UnusableReason::ComponentMissing;
        return d;
    }
    // On a plain start the component file alone decides; markerTested stays false.
    if (!placedStart)
        return d;
    const MarkerTest& test = kMarkerTests[component];
    if (test.count == 0) {
        d.reason = UnusableReason::NeverOnPlacedStart;
        return d;
    }
    d.markerTested = true;
    // The first marker found ends the test.
    for (int i = 0; i < test.count && d.markerFound < 0; ++i)
        if (PathExists(markers[static_cast<int>(test.markers[i])]))
            d.markerFound = i;
    if (d.markerFound < 0)
        d.reason = UnusableReason::NoMarker;
    return d;
}

FunctionAvailability DecideFunctionAvailability(const char* componentDir,
                                                const std::array<const char*, kMarkerCount>& markers,
                                                bool placedStart)
{
    FunctionAvailability result;
    result.flags.fill(true);
    for (int component = 0; component < kComponentCount; ++component) {
        result.components[component] = DecideComponent(component, componentDir, markers, placedStart);
        if (result.components[component].Usable())
            continue;
        // Without Brannoc.cal, seven buttons are disabled but only flags 0, 1, 2, 3 and 10
        // cleared, as 1012, 1013 and 1018 share flag 10.
        const UnusableRule& rule = kUnusableRules[component];
        for (int i = 0; i < rule.buttonCount; ++i)
            result.disabledButtons.push_back(rule.buttons[i]);
        for (int i = 0; i < rule.flagCount; ++i)
            result.flags[rule.flags[i]] = false;
    }
    // Tool button 1008 is created disabled and never offered.
    result.flags[kToolButtonFlag] = false;
    return result;
}

ButtonDecision DecideButton(const FunctionAvailability& availability, int button)
{
    ButtonDecision d;
    d.button = button;
    for (int component = 0; component < kComponentCount; ++component) {
        const UnusableRule& rule = kUnusableRules[component];
        for (int i = 0; i < rule.buttonCount; ++i)
            if (rule.buttons[i] == button)
                d.component = component;
    }
    // A button found in no rule would take component 0's reason.
    d.reason = availability.components[d.component].reason;
    d.neverOffered = button == ToolButton();
    d.offered = d.reason == UnusableReason::None && !d.neverOffered;
    return d;
}

}  // namespace nimla
