#include "devices/SerialDeviceLibrary.h"

namespace nimla {

using devices_detail::ResolveEntry;

bool SerialDeviceLibrary::Load(const char* path)
{
    if (IsLoaded())
        return true;
    platform::LibraryHandle library = platform::OpenLibrary(path);
    if (library == nullptr)
        return false;
    handle_ = library;
    sendcdminfo_ = ResolveEntry<SendcdminfoEntry>(library, "cdm_Sendcdminfo");
    getcdminfo_ = ResolveEntry<GetcdminfoEntry>(library, "cdm_Getcdminfo");
    openSerial_ = ResolveEntry<OpenSerialEntry>(library, "OpenSerial");
    closeSerial_ = ResolveEntry<CloseSerialEntry>(library, "CloseSerial");
    setSerial_ = ResolveEntry<SetSerialEntry>(library, "SetSerial");
    return true;
}

void SerialDeviceLibrary::Unload()
{
    if (handle_ != nullptr)
        platform::CloseLibrary(handle_);
    handle_ = nullptr;
    sendcdminfo_ = nullptr;
    getcdminfo_ = nullptr;
    openSerial_ = nullptr;
    closeSerial_ = nullptr;
    setSerial_ = nullptr;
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
