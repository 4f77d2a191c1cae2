#include "devices/SerialSettings.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/FixedText.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

namespace {

// GetField takes no buffer size and writes the whole field. A field is never
// longer than the text it comes from, and the settings texts of the station
// record never exceed the record's 616-byte stride; a work buffer that large
// (or as large as a longer text handed in) cannot overflow.
constexpr std::size_t kSettingsTextStride = 616;

}  // namespace

void ParseSerialSettings(SerialSettings& record, const char* text)
{
    if (text == nullptr)
        text = "";
    const std::size_t textSize = std::strlen(text) + 1;
    std::vector<char> work(textSize > kSettingsTextStride ? textSize : kSettingsTextStride);

    struct Target {
        char* field;
        std::size_t width;
    };
    const Target targets[] = {
        {record.port, sizeof record.port},
        {record.baud, sizeof record.baud},
        {record.parity, sizeof record.parity},
        {record.dataBits, sizeof record.dataBits},
        {record.stopBits, sizeof record.stopBits},
    };
    std::int32_t index = 0;
    for (const Target& target : targets) {
        std::memset(work.data(), 0, work.size());
        SysEnvLibrary::Instance().GetField(text, work.data(), index++);
        platform::CopyFixedText(target.field, target.width, work.data());
    }
}

}  // namespace nimla
