/*
 * Carries calls to the exhaust gas and flow meter bench through four function pointers that Load
 * fills from the library's exports and Unload empties. Each forwarding method tests its own
 * pointer and then calls behind the fault guard, so before Load or after Unload a call reaches no
 * library.
 */
#include "devices/BenchLibrary.h"

namespace nimla {

using devices_detail::BindOnce;
using devices_detail::CallGuarded;
using devices_detail::Named;
using devices_detail::Release;

bool BenchLibrary::Load(const char* path)
{
    // Slot and name are paired by index alone: a wrong index still compiles and calls an export
    // through a foreign signature.
    return BindOnce(handle_, loadFaulted_, path,
                    Named(start_, kEntryNames[0].name),
                    Named(stop_, kEntryNames[1].name),
                    Named(performFunc_, kEntryNames[2].name),
                    Named(startStr_, kEntryNames[3].name));
}

void BenchLibrary::Unload()
{
    // A slot left out here would point into the freed library and still pass its null test.
    Release(handle_, start_, stop_, performFunc_, startStr_);
}

std::int32_t BenchLibrary::BENCHStart(std::int32_t first, std::int32_t second, std::int32_t third) const
{
    std::int32_t result = 0;
    if (start_ != nullptr && !CallGuarded([&] { result = start_(first, second, third); }))
        return 0;  // a fault inside the library: as if absent
    return result;
}

void BenchLibrary::BENCHStop() const
{
    if (stop_ != nullptr)
        CallGuarded([&] { stop_(); });
}

std::int32_t BenchLibrary::BENCHPerformFunc(std::int32_t first, std::int32_t second, std::int32_t third,
                                            std::int32_t fourth) const
{
    std::int32_t result = 0;
    if (performFunc_ != nullptr && !CallGuarded([&] { result = performFunc_(first, second, third, fourth); }))
        return 0;  // a fault inside the library: as if absent
    return result;
}

std::int32_t BenchLibrary::BENCHStartStr(const char* first, const char* second, const char* third) const
{
    std::int32_t result = 0;
    // An absent entry, a fault and the library's own 0 look alike here; StartBench reports each as
    // false.
    if (startStr_ != nullptr && !CallGuarded([&] { result = startStr_(first, second, third); }))
        return 0;  // a fault inside the library: as if absent
    return result;
}

}  // namespace nimla
