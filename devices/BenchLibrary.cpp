#include "devices/BenchLibrary.h"

namespace nimla {

using devices_detail::BindOnce;
using devices_detail::Named;
using devices_detail::Release;

bool BenchLibrary::Load(const char* path)
{
    return BindOnce(handle_, path,
                    Named(start_, kEntryNames[0].name),
                    Named(stop_, kEntryNames[1].name),
                    Named(performFunc_, kEntryNames[2].name),
                    Named(startStr_, kEntryNames[3].name));
}

void BenchLibrary::Unload()
{
    Release(handle_, start_, stop_, performFunc_, startStr_);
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
