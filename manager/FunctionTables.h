#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

// The tables behind the function buttons, the launcher and the tool screens:
// which component serves which buttons, which station markers stand for which
// equipment, how each button looks, and what each function number does.

namespace nimla {

inline constexpr int kComponentCount = 7;
inline constexpr int kAvailabilityFlagCount = 12;

// Component indexes.
enum ComponentIndex : int {
    kBrannoc = 0,
    kFyrdel = 1,
    kPomvel = 2,
    kSkaldor = 3,
    kQuelmir = 4,
    kTirrow = 5,
    kMarrowin = 6,
};

inline constexpr std::array<const char*, kComponentCount> kComponentFileNames{
    "Brannoc.cal", "Fyrdel.cal", "Pomvel.cal", "Skaldor.cal", "Quelmir.cal", "Tirrow.cal", "Marrowin.cal",
};

// Station marker fields of the station record.
enum class Marker : int {
    DynoGas,
    DynoSmokeA,
    DynoSmokeB,
    Smoke,
    DynoGasFlow,
    Dyno,
    Gas,
};
inline constexpr int kMarkerCount = 7;

struct MarkerTest {
    std::array<Marker, 5> markers;
    int count;  // 0: the component is never offered on a placed start
};

inline constexpr std::array<MarkerTest, kComponentCount> kMarkerTests{{
    {{Marker::DynoGas, Marker::DynoSmokeB, Marker::DynoSmokeA, Marker::Dyno, Marker::DynoGasFlow}, 5},
    {{Marker::DynoGas, Marker::DynoGasFlow, Marker::Gas}, 3},
    {{Marker::DynoGasFlow}, 1},
    {{Marker::DynoGas, Marker::DynoSmokeB, Marker::DynoSmokeA, Marker::Dyno, Marker::DynoGasFlow}, 5},
    {{Marker::Smoke, Marker::DynoSmokeB, Marker::DynoSmokeA}, 3},
    {{Marker::DynoGas, Marker::DynoSmokeB, Marker::DynoSmokeA, Marker::Dyno, Marker::DynoGasFlow}, 5},
    {{}, 0},
}};

// What "unusable" means per component: the buttons disabled, in this order,
// and the availability flags cleared.
struct UnusableRule {
    std::array<int, 7> buttons;
    int buttonCount;
    std::array<int, 5> flags;
    int flagCount;
};

inline constexpr std::array<UnusableRule, kComponentCount> kUnusableRules{{
    {{1001, 1003, 1004, 1005, 1012, 1013, 1018}, 7, {0, 1, 2, 3, 10}, 5},
    {{1006}, 1, {4}, 1},
    {{1007}, 1, {5}, 1},
    {{1008}, 1, {6}, 1},
    {{1010}, 1, {7}, 1},
    {{1011}, 1, {8}, 1},
    {{1016}, 1, {9}, 1},
}};

// The flag of tool button 1008; cleared on every start.
inline constexpr int kToolButtonFlag = 6;
// The one flag shared by lift up, lift down and emergency stop.
inline constexpr int kLiftAndStopFlag = 10;

// Button look, applied in this order. A translated text is asked from the
// system environment library, once for the caption and once for the tooltip.
struct ButtonLook {
    int button;
    int hoverIcon;
    int normalIcon;
    const char* tooltip;  // GBK; the key when translated
    bool translated;      // caption and tooltip through GetLangueString
};

inline constexpr std::array<ButtonLook, 15> kButtonLooks{{
    {1016, 160, 161, "查询校准数据(力矩、滑行、废气、流量)", false},
    {1018, 163, 162, "测功机紧急停止(紧急情况使用)", false},
    {1015, 158, 157, "返回", false},
    {1001, 134, 135, "力矩校准", false},
    {1003, 136, 137, "损耗测试", false},
    {1004, 140, 141, "滑行测试", false},
    {1005, 149, 150, "速度测试", false},
    {1006, 142, 143, "废气校准", false},
    {1007, 151, 152, "流量校准", false},
    {1008, 138, 139, "惯量测试", false},
    {1010, 145, 146, "烟度校准", false},
    {1011, 148, 147, "设备预热", false},
    {1012, 133, 132, "举升器升", true},
    {1013, 131, 130, "举升器降", true},
    {1021, 164, 164, "初始化", true},
}};

// The sweep over all buttons (SetFunctionButtons with -1): each button with
// its flag and its own icon pair (under the mouse, normal).
struct SweepButton {
    int button;
    int flag;
    int hoverIcon;
    int normalIcon;
};

inline constexpr std::array<SweepButton, 9> kSweepButtons{{
    {1001, 0, 134, 135},
    {1003, 1, 136, 137},
    {1004, 2, 140, 141},
    {1005, 3, 149, 150},
    {1006, 4, 142, 143},
    {1007, 5, 151, 152},
    {1008, 6, 138, 139},
    {1010, 7, 145, 146},
    {1011, 8, 148, 147},
}};

inline constexpr int kRunningIcon = 155;

// Function number -> the button that marks it running.
struct RunningButton {
    int function;
    int button;
};
inline constexpr std::array<RunningButton, 9> kRunningButtons{{
    {1, 1001}, {2, 1003}, {3, 1004}, {4, 1005}, {5, 1006}, {6, 1007}, {8, 1010}, {9, 1011}, {12, 1016},
}};

enum class DeviceGroup {
    Dyno,        // dynamometer port and inverter
    Bench,       // analyser bench
    SmokeBench,  // smoke meter bench
    None,
};

struct LaunchEntry {
    int function;
    DeviceGroup group;
    bool portLog;       // CgPort/BpPort noted in the port log
    bool inverterRate;  // the rate 50.0 sent
    int component;
    const char* title;         // title strip while it runs; null: no button starts it
    const char* label;         // function label
    const char* failureText;   // component could not be loaded
};

inline constexpr std::array<LaunchEntry, 10> kLaunchEntries{{
    {1, DeviceGroup::Dyno, true, true, kBrannoc, "静态力标定", "NIMLA-力矩校准", "测功机库加载失败"},
    {2, DeviceGroup::Dyno, true, false, kBrannoc, "损耗测试", "NIMLA-损耗测试", "测功机库加载失败"},
    {3, DeviceGroup::Dyno, true, false, kBrannoc, "恒负荷滑行测试", "NIMLA-加载滑行", "测功机库加载失败"},
    {4, DeviceGroup::Dyno, true, false, kBrannoc, "速度校验", "NIMLA-速度校验", "测功机库加载失败"},
    {5, DeviceGroup::Bench, false, false, kFyrdel, "废气标定", "NIMLA-废气校准", "废气库加载失败"},
    {6, DeviceGroup::Bench, false, false, kPomvel, "流量计标定", "NIMLA-流量校准", "流量库加载失败"},
    {7, DeviceGroup::Dyno, true, false, kSkaldor, nullptr, "NIMLA-惯量测试", "惯量库加载失败"},
    {8, DeviceGroup::SmokeBench, false, false, kQuelmir, "烟度计标定", "NIMLA-烟度校准", "烟度库加载失败"},
    {9, DeviceGroup::Dyno, false, false, kTirrow, "测功机预热", "NIMLA-设备预热", "预热库加载失败"},
    {12, DeviceGroup::None, false, false, kMarrowin, nullptr, "NIMLA-校准查询", "校准查询加载失败"},
}};

inline const LaunchEntry* FindLaunchEntry(int function)
{
    for (const LaunchEntry& entry : kLaunchEntries)
        if (entry.function == function)
            return &entry;
    return nullptr;
}

// Bench actions: the dynamometer command and the text when it is refused.
struct BenchAction {
    int function;
    std::uint8_t command;
    const char* refusal;  // GBK
    bool translated;      // refusal shown through GetLangueString
};
inline constexpr std::array<BenchAction, 3> kBenchActions{{
    {10, 0x1E, "举升器升失败", true},
    {11, 0x1F, "举升器降失败", true},
    {13, 0x1D, "测功机紧急停止失败!", false},
}};

// Tool message: first parameter -> title strip text.
struct ToolTitle {
    std::intptr_t selector;
    const char* title;
};
inline constexpr std::array<ToolTitle, 6> kToolTitles{{
    {1, "恒扭矩法惯量测试"},
    {2, "恒负荷法惯量测试"},
    {3, "变负荷测试"},
    {4, "响应时间测试"},
    {5, "速度校验"},
    {100, "标定检测工具"},
}};

// Tool functions 1-12 and the name handed to the tool component.
inline constexpr std::array<const char*, 12> kToolFunctionNames{
    "速度校验", "静态力标定", "恒负荷滑行", "变负荷滑行", "响应时间", "损耗",
    "高级损耗", "恒扭矩惯量测试", "废气标定", "废气响应时间", "烟度标定", "流量计标定",
};

inline constexpr int kToolMessageNumber = 0x46E;
inline constexpr int kLowestToolRequest = 1;
inline constexpr int kHighestToolRequest = 17;

}  // namespace nimla
