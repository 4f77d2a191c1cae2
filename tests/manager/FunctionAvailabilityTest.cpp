/*
 * Builds stations from one-byte files in scratch directories and checks which function buttons and
 * flags DecideFunctionAvailability leaves on. A missing component file takes its buttons away on
 * either kind of start; a placed start also needs a marker file that serves the component. The
 * parameterised cases compare the outcome per button and flag, and the single tests cover the
 * order of the disabled list, wildcards in marker paths, the reasons given and component paths
 * that cannot be formed. Markers are passed as bare pointers, so the strings behind them must
 * outlive the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "manager/FunctionAvailability.h"
#include "tests/support/TestSupport.h"

namespace {

// A scratch directory removed with everything in it at the end of the case.
class ScratchDir {
public:
    ScratchDir() : path_(nimla::testing_support::MakeTempDirectory("nimla-availability-")) {}
    ~ScratchDir()
    {
        // The path is empty when the directory could not be made; then there is nothing to remove.
        if (!path_.empty())
            nimla::testing_support::RemoveTree(path_);
    }
    bool isValid() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

namespace nimla {
namespace {

enum Files : unsigned {
    // Bits 0 to 6, one for each of seven component files. A case clears a bit to leave a file out:
    // kAllComponents & ~1u is a station without Brannoc.cal.
    kAllComponents = 0x7F,
};

struct AvailabilityCase {
    const char* name;
    bool placed;
    unsigned components;           // bit i: component file i present
    std::vector<Marker> markers;   // marker files present
    std::vector<int> enabled;      // function buttons left usable
    // Expected flags as 0 or 1, by flag index and not by button number. In all the rows below flag
    // 6 is 0 and flag 11 is 1, whatever files are present.
    std::array<int, 12> flags;
};

// The buttons the cases look at. A new function button has to be added here, or the parameterised
// test will not notice it.
constexpr std::array<int, 13> kAllButtons{1001, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012, 1013, 1016, 1018};

void PrintTo(const AvailabilityCase& c, std::ostream* os) { *os << c.name; }

class AvailabilityCases : public ::testing::TestWithParam<AvailabilityCase> {
protected:
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // decision is made.
    void Touch(const std::string& path) { std::ofstream(path) << "x"; }
};

// For example, a placed start with all components and only the Smoke marker must leave 1010 as the
// one usable button, with flag 7 set beside the constant flag 11.
TEST_P(AvailabilityCases, ComponentsAndMarkersDecideTheButtons)
{
    const AvailabilityCase& c = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path();
    const std::string componentDir = root + "/cal";
    ASSERT_TRUE(std::filesystem::create_directories(componentDir));
    for (int i = 0; i < kComponentCount; ++i)
        if (c.components & (1u << i))
            Touch(componentDir + "/" + kComponentFileNames[i]);

    // Owns the texts that markers points to. The strings must not change once c_str() has been
    // taken, and must live until the decision returns.
    std::array<std::string, kMarkerCount> markerPaths;
    std::array<const char*, kMarkerCount> markers{};
    for (int m = 0; m < kMarkerCount; ++m) {
        markerPaths[m] = root + "/marker" + std::to_string(m) + ".flg";
        markers[m] = markerPaths[m].c_str();
    }
    // Every marker has a path by now, but only the files listed in the case are created; the rest
    // are configured and not found.
    for (Marker m : c.markers)
        Touch(markerPaths[static_cast<int>(m)]);

    const FunctionAvailability result = DecideFunctionAvailability(componentDir.c_str(), markers, c.placed);

    for (int button : kAllButtons) {
        if (button == 0)
            continue;
        // The result lists what is disabled, so a button missing from the list counts as usable.
        const bool disabled = std::find(result.disabledButtons.begin(), result.disabledButtons.end(), button) !=
                              result.disabledButtons.end();
        const bool expectEnabled = std::find(c.enabled.begin(), c.enabled.end(), button) != c.enabled.end();
        EXPECT_EQ(!disabled, expectEnabled) << "button " << button;
    }
    for (int f = 0; f < kAvailabilityFlagCount; ++f)
        EXPECT_EQ(result.flags[f], c.flags[f] != 0) << "flag " << f;
}

// 1008 is never disabled by a rule while Skaldor.cal is there, but its flag
// is always cleared; the template keeps the button itself disabled.
INSTANTIATE_TEST_SUITE_P(
    Stations, AvailabilityCases,
    ::testing::Values(
        AvailabilityCase{"PlainStartAllFiles", false, kAllComponents, {},
                         {1001, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012, 1013, 1016, 1018},
                         {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
        AvailabilityCase{"PlacedStartNoMarker", true, kAllComponents, {}, {},
                         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        AvailabilityCase{"PlacedStartOnlySmokeMarker", true, kAllComponents, {Marker::Smoke}, {1010},
                         {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}},
        AvailabilityCase{"PlacedStartOnlyDynoGasFlow", true, kAllComponents, {Marker::DynoGasFlow},
                         {1001, 1003, 1004, 1005, 1006, 1007, 1008, 1011, 1012, 1013, 1018},
                         {1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1}},
        AvailabilityCase{"PlacedStartGasMarkerOnlyServesExhaust", true, kAllComponents, {Marker::Gas}, {1006},
                         {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        AvailabilityCase{"PlainStartWithoutBrannoc", false, kAllComponents & ~1u, {},
                         {1006, 1007, 1008, 1010, 1011, 1016},
                         {0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 1}},
        AvailabilityCase{"PlacedStartMarrowinNeverOffered", true, 1u << kMarrowin, {Marker::DynoGas}, {},
                         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        AvailabilityCase{"NoComponentDirectoryContent", false, 0, {}, {},
                         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<AvailabilityCase>& info) { return std::string(info.param.name); });

// Compares the whole list, where the parameterised test only searches it. With no component file
// present all thirteen buttons go: first the seven that depend on Brannoc.cal, then the remaining
// six.
TEST(Availability, DisablesInTheRuleOrder)
{
    std::array<const char*, kMarkerCount> markers{"", "", "", "", "", "", ""};
    ScratchDir dir;
    const FunctionAvailability result = DecideFunctionAvailability(dir.path().c_str(), markers, false);
    const std::vector<int> expected{1001, 1003, 1004, 1005, 1012, 1013, 1018, 1006, 1007, 1008, 1010, 1011, 1016};
    EXPECT_EQ(result.disabledButtons, expected);
}

TEST(Availability, WildcardInAMarkerPathTakesEffect)
{
    ScratchDir dir;
    const std::string root = dir.path();
    // All components are there, so only the marker can make a difference on this placed start.
    for (const char* name : kComponentFileNames)
        std::ofstream(root + "/" + name) << "x";
    std::ofstream(root + "/station-dyno-0417.flg") << "x";
    // The star has to match "0417" in the file made above; taken literally, the path would name no
    // file.
    const std::string pattern = root + "/station-dyno-*.flg";
    std::array<const char*, kMarkerCount> markers{"", "", "", "", "", "", ""};
    markers[static_cast<int>(Marker::Dyno)] = pattern.c_str();
    const FunctionAvailability result = DecideFunctionAvailability(root.c_str(), markers, true);
    EXPECT_TRUE(result.flags[0]);
    EXPECT_TRUE(result.flags[kLiftAndStopFlag]);
    EXPECT_FALSE(result.flags[4]);  // Dyno alone does not serve the exhaust gas analyser
    // The check tells which marker of the list was found, and why 1006 is not offered.
    EXPECT_EQ(result.components[kBrannoc].markerFound, 3);
    // The component file exists, so the reason must be the marker and not a missing file.
    EXPECT_EQ(result.components[kFyrdel].reason, UnusableReason::NoMarker);
    EXPECT_EQ(DecideButton(result, 1006).reason, UnusableReason::NoMarker);
    // 1018 goes with Brannoc.cal, which the Dyno marker does serve.
    EXPECT_TRUE(DecideButton(result, 1018).offered);
}

TEST(Availability, ComponentPathThatDoesNotFitCountsAsAbsent)
{
#ifdef _WIN32
    GTEST_SKIP() << "the system's file functions stop at 260 characters: no such file can be made to find";
#endif
    ScratchDir dir;
    std::string deep = dir.path();
    // Short names are nested because file systems commonly limit a single name to 255 bytes.
    // Whatever the scratch path's length, deep ends at 295 characters or more; "/Brannoc.cal" adds
    // 12, so the full path has at least 307 and cannot fit a buffer of 300.
    while (deep.size() < 295)
        deep += "/dddddddddddddddddddd";
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    std::ofstream(deep + "/Brannoc.cal") << "x";
    // Proves that the system itself can find the file, so the cleared flag below comes from the
    // length and not from a missing file.
    ASSERT_TRUE(PathExists((deep + "/Brannoc.cal").c_str()));
    std::array<const char*, kMarkerCount> markers{"", "", "", "", "", "", ""};
    const FunctionAvailability result = DecideFunctionAvailability(deep.c_str(), markers, false);
    EXPECT_FALSE(result.flags[0]);
    EXPECT_EQ(result.components[kBrannoc].reason, UnusableReason::ComponentPathTooLong);
    char path[300];
    EXPECT_FALSE(FormComponentPath(path, deep.c_str(), "Brannoc.cal"));
    // The buffer was never initialised, so the refused call itself must have left an empty string,
    // not a shortened path.
    EXPECT_STREQ(path, "");
}

TEST(Availability, EmptyComponentDirectoryFormsNoPath)
{
    char path[300];
    // Fills the buffer without any terminator, so the last check holds only if the call writes one
    // at the front.
    std::fill(std::begin(path), std::end(path), 'Z');
    // Plain joining would give "/Brannoc.cal", a file in the root directory; the call has to
    // refuse instead.
    EXPECT_FALSE(FormComponentPath(path, "", "Brannoc.cal"));
    EXPECT_STREQ(path, "");
}

}  // namespace
}  // namespace nimla
