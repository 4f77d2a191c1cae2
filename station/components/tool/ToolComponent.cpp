// Tool component: the twelve numbered tool screens the line's other programs
// ask the manager for. ExtPrintScreen receives the tool's title; the screen
// opens the bench line it needs itself (no calibration function is running
// while a tool screen is up) and lets go of it when the operator finishes.
#include <cstdint>
#include <cstring>

#include "components/ComponentRect.h"
#include "station/components/kit/CalibrationScreen.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ComponentSession.h"
#include "station/components/kit/TextFormat.h"

namespace {

using namespace nimla::station;

struct ToolScreen {
    const char* title;  // GBK, as the manager passes it
    BenchSource source;
};

// Numbered 1 to 12 in this order.
constexpr ToolScreen kTools[] = {
    {"速度校验", BenchSource::Dynamometer},     {"静态力标定", BenchSource::Dynamometer},
    {"恒负荷滑行", BenchSource::Dynamometer},   {"变负荷滑行", BenchSource::Dynamometer},
    {"响应时间", BenchSource::Dynamometer},     {"损耗", BenchSource::Dynamometer},
    {"高级损耗", BenchSource::Dynamometer},     {"恒扭矩惯量测试", BenchSource::Dynamometer},
    {"废气标定", BenchSource::GasBench},        {"废气响应时间", BenchSource::GasBench},
    {"烟度标定", BenchSource::SmokeBench},      {"流量计标定", BenchSource::GasBench},
};

std::vector<ValueField> FieldsFor(BenchSource source)
{
    switch (source) {
    case BenchSource::Dynamometer:
        return {{"speed", "滚筒速度", "km/h"},
                {"force", "测功机力", "N"},
                {"lift", "举升器", ""}};
    case BenchSource::GasBench:
        return {{"HC", "HC", "ppm"},
                {"CO", "CO", "%"},
                {"FLOW", "流量", "l/min"}};
    case BenchSource::SmokeBench:
        return {{"K", "光吸收系数 K", "1/m"},
                {"N", "不透光度 N", "%"}};
    }
    return {};
}

bool g_useDb = false;
std::intptr_t g_host = 0;

}  // namespace

// The tool screens keep no database; the flag is only remembered.
NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtUseDB(std::intptr_t use)
{
    g_useDb = use != 0;
    return 1;
}

// host: the manager's main window object (not used by these screens).
NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtInit(std::intptr_t host, std::intptr_t)
{
    g_host = host;
    return 1;
}

// title: one of the twelve tool titles; screenText: the station's text for the
// tool screens. 1 when a screen was shown, 0 for a title this component does
// not know (nothing is shown).
NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtPrintScreen(std::intptr_t title, std::intptr_t screenText,
                                                                         nimla::ComponentRect rect)
{
    const char* titleText = reinterpret_cast<const char*>(title);
    if (titleText == nullptr)
        return 0;
    int number = 0;
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(titleText, kTools[i].title) == 0)
            number = i + 1;
    if (number == 0)
        return 0;
    const ToolScreen& tool = kTools[number - 1];
    ComponentSession session;
    if (!session.Ready("工具功能"))
        return 0;
    const std::string heading = "工具功能 " + Whole(number) + ": " + titleText;
    CalibrationScreen screen(heading, rect, session.Devices(), tool.source, FieldsFor(tool.source));
    const char* text = reinterpret_cast<const char*>(screenText);
    screen.SetNote(text != nullptr ? text : "");
    std::string error;
    if (!session.Devices().Acquire(tool.source, session.Station(), error))
        screen.SetStatus("无法打开设备: " + error, true);
    screen.Run();
    session.Devices().Release();
    return 1;
}

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtRelease()
{
    g_useDb = false;
    g_host = 0;
    return 1;
}
