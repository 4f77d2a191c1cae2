// The station's smoke meter bench library. DBENCHStartStr receives the smoke
// meter's settings text and a second one for an optional second meter; the
// port "COM-1" (or any text without a port) there means no second meter.
#include <cstdint>

#include "station/devices/BenchSession.h"
#include "station/devices/DeviceExport.h"

namespace {

nimla::station::BenchSession& Bench()
{
    static nimla::station::BenchSession bench("smoke bench library");
    return bench;
}

}  // namespace

NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL DBENCHStartStr(const char* smokeMeter, const char* second)
{
    (void)second;
    return Bench().Start(smokeMeter != nullptr ? smokeMeter : "");
}

NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL DBENCHStart(std::int32_t smokeMeterPort, std::int32_t)
{
    return Bench().StartByNumber(smokeMeterPort);
}

NIMLA_DEVICE_EXPORT void NIMLA_DEVICE_CDECL DBENCHStop()
{
    Bench().Stop();
}

// Function 1 zeroes the smoke meter; other functions give 0.
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL DBENCHPerformFunc(std::int32_t function, std::int32_t,
                                                                      std::int32_t, std::int32_t)
{
    return function == 1 ? Bench().Zero() : 0;
}

// K (light absorption, 1/m) and N (opacity, %) as "key=value" words.
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL DBENCHReadValues(char* out, std::int32_t size)
{
    return Bench().ReadValues(out, size);
}

NIMLA_DEVICE_EXPORT const char* NIMLA_DEVICE_CDECL DBENCHLastError()
{
    return Bench().LastError();
}
