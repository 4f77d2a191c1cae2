// The station's analyser bench library: the exhaust gas analyser, with the
// flow meter on the same bench line. BENCHStartStr receives the flow meter's,
// the analyser's and a third settings text; the bench is reached on the
// analyser's port and reports the flow readings along with the gas readings,
// so the other two texts only have to be well formed.
#include <cstdint>

#include "station/devices/BenchSession.h"
#include "station/devices/DeviceExport.h"

namespace {

nimla::station::BenchSession& Bench()
{
    static nimla::station::BenchSession bench("analyser bench library");
    return bench;
}

}  // namespace

NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL BENCHStartStr(const char* flowMeter, const char* analyser,
                                                                  const char* aux)
{
    (void)flowMeter;
    (void)aux;
    return Bench().Start(analyser != nullptr ? analyser : "");
}

// The same start by port numbers (flow meter, analyser, third); only the
// analyser's number is used, at 9600 baud.
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL BENCHStart(std::int32_t flowMeterPort,
                                                               std::int32_t analyserPort, std::int32_t auxPort)
{
    (void)flowMeterPort;
    (void)auxPort;
    return Bench().StartByNumber(analyserPort);
}

NIMLA_DEVICE_EXPORT void NIMLA_DEVICE_CDECL BENCHStop()
{
    Bench().Stop();
}

// Function 1 zeroes the analyser (1 when the bench took it); other functions
// are not offered and give 0.
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL BENCHPerformFunc(std::int32_t function, std::int32_t,
                                                                     std::int32_t, std::int32_t)
{
    return function == 1 ? Bench().Zero() : 0;
}

// HC ppm, CO %, CO2 %, O2 %, NO ppm, FLOW l/min as "key=value" words.
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL BENCHReadValues(char* out, std::int32_t size)
{
    return Bench().ReadValues(out, size);
}

NIMLA_DEVICE_EXPORT const char* NIMLA_DEVICE_CDECL BENCHLastError()
{
    return Bench().LastError();
}
