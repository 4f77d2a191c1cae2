#include "devices/InverterLibrary.h"

namespace nimla {

using devices_detail::ResolveEntry;

bool InverterLibrary::Load(const char* path)
{
    if (IsLoaded())
        return true;
    platform::LibraryHandle library = platform::OpenLibrary(path);
    if (library == nullptr)
        return false;
    handle_ = library;
    openFreb_ = ResolveEntry<OpenFrebEntry>(library, "OpenFreb");
    sendFreb_ = ResolveEntry<SendFrebEntry>(library, "SendFreb");
    closeFreb_ = ResolveEntry<CloseFrebEntry>(library, "CloseFreb");
    return true;
}

void InverterLibrary::Unload()
{
    if (handle_ != nullptr)
        platform::CloseLibrary(handle_);
    handle_ = nullptr;
    openFreb_ = nullptr;
    sendFreb_ = nullptr;
    closeFreb_ = nullptr;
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
