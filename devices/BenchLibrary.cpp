#include "devices/BenchLibrary.h"

namespace nimla {

using devices_detail::ResolveEntry;

bool BenchLibrary::Load(const char* path)
{
    if (IsLoaded())
        return true;
    platform::LibraryHandle library = platform::OpenLibrary(path);
    if (library == nullptr)
        return false;
    handle_ = library;
    start_ = ResolveEntry<StartEntry>(library, "BENCHStart");
    stop_ = ResolveEntry<StopEntry>(library, "BENCHStop");
    performFunc_ = ResolveEntry<PerformFuncEntry>(library, "BENCHPerformFunc");
    startStr_ = ResolveEntry<StartStrEntry>(library, "BENCHStartStr");
    return true;
}

void BenchLibrary::Unload()
{
    if (handle_ != nullptr)
        platform::CloseLibrary(handle_);
    handle_ = nullptr;
    start_ = nullptr;
    stop_ = nullptr;
    performFunc_ = nullptr;
    startStr_ = nullptr;
}

std::int32_t BenchLibrary::BENCHStart(std::int32_t first, std::int32_t second, std::int32_t third) const
{
    return start_ != nullptr ? start_(first, second, third) : 0;
}

void BenchLibrary::BENCHStop() const
{
    if (stop_ != nullptr)
        stop_();
}

std::int32_t BenchLibrary::BENCHPerformFunc(std::int32_t first, std::int32_t second, std::int32_t third,
                                            std::int32_t fourth) const
{
    return performFunc_ != nullptr ? performFunc_(first, second, third, fourth) : 0;
}

std::int32_t BenchLibrary::BENCHStartStr(const char* first, const char* second, const char* third) const
{
    return startStr_ != nullptr ? startStr_(first, second, third) : 0;
}

}  // namespace nimla
