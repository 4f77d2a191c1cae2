#include "devices/SmokeBenchLibrary.h"

namespace nimla {

using devices_detail::ResolveEntry;

bool SmokeBenchLibrary::Load(const char* path)
{
    if (IsLoaded())
        return true;
    platform::LibraryHandle library = platform::OpenLibrary(path);
    if (library == nullptr)
        return false;
    handle_ = library;
    start_ = ResolveEntry<StartEntry>(library, "DBENCHStart");
    stop_ = ResolveEntry<StopEntry>(library, "DBENCHStop");
    performFunc_ = ResolveEntry<PerformFuncEntry>(library, "DBENCHPerformFunc");
    startStr_ = ResolveEntry<StartStrEntry>(library, "DBENCHStartStr");
    return true;
}

void SmokeBenchLibrary::Unload()
{
    if (handle_ != nullptr)
        platform::CloseLibrary(handle_);
    handle_ = nullptr;
    start_ = nullptr;
    stop_ = nullptr;
    performFunc_ = nullptr;
    startStr_ = nullptr;
}

std::int32_t SmokeBenchLibrary::DBENCHStart(std::int32_t first, std::int32_t second) const
{
    return start_ != nullptr ? start_(first, second) : 0;
}

void SmokeBenchLibrary::DBENCHStop() const
{
    if (stop_ != nullptr)
        stop_();
}

std::int32_t SmokeBenchLibrary::DBENCHPerformFunc(std::int32_t first, std::int32_t second, std::int32_t third,
                                                  std::int32_t fourth) const
{
    return performFunc_ != nullptr ? performFunc_(first, second, third, fourth) : 0;
}

std::int32_t SmokeBenchLibrary::DBENCHStartStr(const char* first, const char* second) const
{
    return startStr_ != nullptr ? startStr_(first, second) : 0;
}

}  // namespace nimla
