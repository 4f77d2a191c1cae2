/*
 * Decides which function buttons stay usable: every flag starts true and is only ever cleared. One
 * component index selects the file name, the marker test and the unusable rule, so those tables
 * must keep the same order. A missing file rules a component out before its markers are looked at.
 */
#include "mainwindow/FunctionAvailability.h"

#include "platform/Files.h"

namespace nimla {

bool PathExists(const char* path)
{
    return path != nullptr && path[0] != '\0' && platform::AnyFileMatches(path);
}

bool FormComponentPath(char (&out)[300], const char* componentDir, const char* fileName)
{
    // Emptied before the directory check, so that early return still leaves a terminated string.
    out[0] = '\0';
    // On the stations an empty directory puts the file at the drive root; on
    // this platform the file-system root is never the right place.
    if (componentDir == nullptr || componentDir[0] == '\0')
        return false;
    return platform::JoinPath(out, sizeof out, componentDir, fileName);
}

FunctionAvailability DecideFunctionAvailability(const char* componentDir,
                                                const std::array<const char*, kMarkerCount>& markers,
                                                bool placedStart)
{
    FunctionAvailability result;
    result.flags.fill(true);

    auto makeUnusable = [&result](int component) {
        const UnusableRule& rule = kUnusableRules[component];
        // No duplicate check: a button named by two failing components' rules is listed twice.
        for (int i = 0; i < rule.buttonCount; ++i)
            result.disabledButtons.push_back(rule.buttons[i]);
        for (int i = 0; i < rule.flagCount; ++i)
            result.flags[rule.flags[i]] = false;
    };

    for (int component = 0; component < kComponentCount; ++component) {
        char path[300];
        const bool exists = FormComponentPath(path, componentDir, kComponentFileNames[component]) && PathExists(path);
        if (!exists) {
            makeUnusable(component);
            continue;
        }
        // On a plain start the component file alone decides.
        if (!placedStart)
            continue;
        const MarkerTest& test = kMarkerTests[component];
        bool supported = false;
        // One existing marker is enough; a test with count 0 never enters the loop and leaves the
        // component unusable.
        for (int i = 0; i < test.count && !supported; ++i)
            supported = PathExists(markers[static_cast<int>(test.markers[i])]);
        if (!supported)
            makeUnusable(component);
    }
    // Tool button 1008 is created disabled and never offered.
    result.flags[kToolButtonFlag] = false;
    return result;
}

}  // namespace nimla
