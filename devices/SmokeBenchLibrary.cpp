/*
 * Connects the bench library's entry points to typed slots and forwards calls through them. Load
 * hands the handle and four slots to BindOnce, Unload hands the same members to Release, and each
 * operation tests just its own slot.
 */
#include "devices/SmokeBenchLibrary.h"

namespace nimla {

using devices_detail::BindOnce;
using devices_detail::Named;
using devices_detail::Release;

bool SmokeBenchLibrary::Load(const char* path)
{
    // Slots pair with kEntryNames by index, so reordering that table means reordering these lines
    // too; a mismatched pair would call an entry through the wrong signature.
    return BindOnce(handle_, path,
                    Named(start_, kEntryNames[0].name),
                    Named(stop_, kEntryNames[1].name),
                    Named(performFunc_, kEntryNames[2].name),
                    Named(startStr_, kEntryNames[3].name));
}

void SmokeBenchLibrary::Unload()
{
    Release(handle_, start_, stop_, performFunc_, startStr_);
}

std::int32_t SmokeBenchLibrary::DBENCHStart(std::int32_t first, std::int32_t second) const
{
    // An absent entry and a library result of 0 look the same to the caller.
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
