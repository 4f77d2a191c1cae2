#include "devices/InverterLibrary.h"

namespace nimla {

using devices_detail::BindOnce;
using devices_detail::CallGuarded;
using devices_detail::Named;
using devices_detail::Release;

bool InverterLibrary::Load(const char* path)
{
    return BindOnce(handle_, loadFaulted_, path,
                    Named(openFreb_, kEntryNames[0].name),
                    Named(sendFreb_, kEntryNames[1].name),
                    Named(closeFreb_, kEntryNames[2].name));
}

void InverterLibrary::Unload()
{
    Release(handle_, openFreb_, sendFreb_, closeFreb_);
}

std::int32_t InverterLibrary::OpenFreb(const char* port) const
{
    std::int32_t result = 0;
    // A fault inside the library: the port is not open.
    if (openFreb_ != nullptr && !CallGuarded([&] { result = openFreb_(port); }))
        return 0;
    return result;
}

std::int32_t InverterLibrary::SendFreb(float rate) const
{
    std::int32_t result = 0;
    // A fault inside the library: the rate was not taken, a refusal.
    if (sendFreb_ != nullptr && !CallGuarded([&] { result = sendFreb_(rate); }))
        return kInverterRateFaulted;
    return result;
}

void InverterLibrary::CloseFreb() const
{
    if (closeFreb_ != nullptr)
        CallGuarded([&] { closeFreb_(); });
}

}  // namespace nimla
