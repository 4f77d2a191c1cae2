#include "devices/SerialDeviceLibrary.h"

namespace nimla {

using devices_detail::BindOnce;
using devices_detail::Named;
using devices_detail::Release;

bool SerialDeviceLibrary::Load(const char* path)
{
    return BindOnce(handle_, path,
                    Named(sendcdminfo_, kEntryNames[0].name),
                    Named(getcdminfo_, kEntryNames[1].name),
                    Named(openSerial_, kEntryNames[2].name),
                    Named(closeSerial_, kEntryNames[3].name),
                    Named(setSerial_, kEntryNames[4].name));
}

void SerialDeviceLibrary::Unload()
{
    Release(handle_, sendcdminfo_, getcdminfo_, openSerial_, closeSerial_, setSerial_);
}

bool SerialDeviceLibrary::cdm_Sendcdminfo(std::uint8_t code, std::int32_t first, std::int32_t second) const
{
    return sendcdminfo_ != nullptr && sendcdminfo_(code, first, second) != 0;
}

bool SerialDeviceLibrary::cdm_Getcdminfo(std::int32_t first, std::int32_t second, std::int32_t third) const
{
    return getcdminfo_ != nullptr && getcdminfo_(first, second, third) != 0;
}

void SerialDeviceLibrary::OpenSerial() const
{
    if (openSerial_ != nullptr)
        openSerial_();
}

void SerialDeviceLibrary::CloseSerial() const
{
    if (closeSerial_ != nullptr)
        closeSerial_();
}

void SerialDeviceLibrary::SetSerial(const char* port, std::int32_t baud, std::int32_t dataBits,
                                    std::int32_t stopBits, const char* parity) const
{
    if (setSerial_ != nullptr)
        setSerial_(port, baud, dataBits, stopBits, parity);
}

}  // namespace nimla
