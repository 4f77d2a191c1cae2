#include "devices/InverterLibrary.h"

namespace nimla {

using devices_detail::BindOnce;
using devices_detail::Named;
using devices_detail::Release;

bool InverterLibrary::Load(const char* path)
{
    return BindOnce(handle_, path,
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
    return openFreb_ != nullptr ? openFreb_(port) : 0;
}

std::int32_t InverterLibrary::SendFreb(float rate) const
{
    return sendFreb_ != nullptr ? sendFreb_(rate) : 0;
}

void InverterLibrary::CloseFreb() const
{
    if (closeFreb_ != nullptr)
        closeFreb_();
}

}  // namespace nimla
