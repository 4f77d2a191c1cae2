// Calibration data component: shows the stored calibration data (function 12)
// and, when the manager exits, saves the parameters it holds under the
// operator's tag (ExtParamSave).
//
// Saved parameters go to "CalibParam.ini" in the calibration data directory,
// one section per operator tag, holding a copy of every key of the sections
// below of "calib.ini" as "<section>.<key>", and the time of the save.
#include <cstdint>
#include <string>

#include "components/ComponentRect.h"
#include "platform/FixedText.h"
#include "platform/Gbk.h"
#include "station/components/kit/CalibrationFiles.h"
#include "station/components/kit/ComponentExport.h"
#include "station/components/kit/ScreenWindow.h"
#include "station/components/kit/StationEnvironment.h"

namespace {

using namespace nimla::station;

constexpr const char* kKeptSections[] = {"SUPERLOSEPOWER", "TORQUECALIB"};
constexpr std::size_t kParamBufferSize = 500;
constexpr std::size_t kTagWidth = 50;  // the operator tag field of the login record

// The tag names an INI section: characters that would end the section name or
// break the line become '_'. Double-byte characters are kept whole.
std::string SectionForTag(const char* buffer)
{
    const std::size_t length = nimla::platform::FixedTextLength(buffer, kParamBufferSize);
    std::string tag;
    for (std::size_t i = 0; i < length && tag.size() < kTagWidth - 1; ++i) {
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (nimla::platform::IsGbkLeadByte(c) && i + 1 < length) {
            if (tag.size() + 2 > kTagWidth - 1)
                break;
            tag += static_cast<char>(c);
            tag += buffer[++i];
            continue;
        }
        tag += (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=' || c == ';') ? '_' : static_cast<char>(c);
    }
    return tag.empty() ? std::string("NoOperator") : tag;
}

std::string DescribeData(const CalibrationFiles& files)
{
    std::string text;
    for (const char* file : {"calib.ini", "CalibResult.ini", "CalibParam.ini"}) {
        text += std::string("== ") + file + " ==\n";
        for (const char* section : kKeptSections) {
            const auto keys = files.ReadSection(file, section);
            if (keys.empty())
                continue;
            text += std::string("[") + section + "]\n";
            for (const auto& [key, value] : keys)
                text += key + " = " + value + "\n";
        }
        text += "\n";
    }
    return text;
}

}  // namespace

NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtShow(std::intptr_t function, nimla::ComponentRect rect)
{
    if (function != 12)
        return 0;
    ScreenHost host;
    StationEnvironment station;
    CalibrationFiles files(StationEnvironment::Field(station.Record().calibDataDir));
    RunTextScreen("校准数据查询", rect, "校准数据: " + files.Directory(), "校准数据",
                  station.IsAvailable() ? DescribeData(files) : "无法读取站点配置: " + station.Error());
    return 1;
}

// buffer: 500 bytes holding the operator tag. 1 when saved, 0 when there was
// nowhere to save (no station record or no calibration data directory) or the
// file could not be written. Shows nothing: the manager is on its way out.
NIMLA_COMPONENT_EXPORT std::int32_t NIMLA_COMPONENT_CDECL ExtParamSave(char* buffer)
{
    if (buffer == nullptr)
        return 0;
    StationEnvironment station;
    if (!station.IsAvailable())
        return 0;
    CalibrationFiles files(StationEnvironment::Field(station.Record().calibDataDir));
    std::vector<std::pair<std::string, std::string>> keys{{"SavedAt", CalibrationFiles::Now()}};
    for (const char* section : kKeptSections)
        for (const auto& [key, value] : files.ReadSection("calib.ini", section))
            keys.emplace_back(std::string(section) + "." + key, value);
    std::string error;
    return files.Write({"CalibParam.ini"}, SectionForTag(buffer).c_str(), keys, error) ? 1 : 0;
}
