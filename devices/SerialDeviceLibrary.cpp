/*
 * Forwards dynamometer commands and port control to five exports of the serial library, bound by
 * Load and dropped by Unload. The methods share only these slots and keep no record of whether the
 * port is open, so the order SetSerial, OpenSerial, commands, CloseSerial is left to the caller.
 */
#include "devices/SerialDeviceLibrary.h"

namespace nimla {

using devices_detail::BindOnce;
using devices_detail::CallGuarded;
using devices_detail::Named;
using devices_detail::Release;

bool SerialDeviceLibrary::Load(const char* path)
{
    return BindOnce(handle_, loadFaulted_, path,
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
    std::uint8_t accepted = 0;
    // The && order matters: the answer is read only after the call has returned, and any nonzero
    // byte counts as accepted, so 2 gives true.
    return sendcdminfo_ != nullptr && CallGuarded([&] { accepted = sendcdminfo_(code, first, second); }) &&
           accepted != 0;
}

bool SerialDeviceLibrary::cdm_Getcdminfo(std::int32_t first, std::int32_t second, std::int32_t third) const
{
    std::uint8_t answered = 0;
    return getcdminfo_ != nullptr && CallGuarded([&] { answered = getcdminfo_(first, second, third); }) &&
           answered != 0;
}

bool SerialDeviceLibrary::OpenSerial() const
{
    // The entry returns nothing, so true means only that it came back without a fault, not that
    // the port is known to be open.
    return openSerial_ != nullptr && CallGuarded([&] { openSerial_(); });
}

void SerialDeviceLibrary::CloseSerial() const
{
    if (closeSerial_ != nullptr)
        CallGuarded([&] { closeSerial_(); });
}

bool SerialDeviceLibrary::SetSerial(const char* port, std::int32_t baud, std::int32_t dataBits,
                                    std::int32_t stopBits, const char* parity) const
{
    // Parity goes last here, unlike in the settings text: "COM6,9600,NONE,8,1" is passed as COM6,
    // 9600, 8, 1, NONE.
    return setSerial_ != nullptr && CallGuarded([&] { setSerial_(port, baud, dataBits, stopBits, parity); });
}

}  // namespace nimla
