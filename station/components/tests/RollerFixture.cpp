// A dynamometer line for the Windows screen tests: one library standing for
// both the serial library and the inverter library of the station (the record
// names this file for both, so the loader hands back one instance and the
// rollers follow the rate). The rollers reach the speed the rate stands for
// at once: 1.2 km/h per Hz.
#include <cstdint>
#include <cstdio>

#include "tests/fixtures/FixtureExport.h"

namespace {

float g_rate = 0.0f;
int g_rateCalls = 0;

}  // namespace

NIMLA_FIXTURE_EXPORT std::int32_t NIMLA_CDECL cdm_ReadValues(char* text, std::int32_t size)
{
    const double speed = g_rate * 1.2;
    const double force = g_rate > 0 ? 120.0 : 1.5;
    std::snprintf(text, static_cast<std::size_t>(size), "speed=%.1f force=%.1f power=%.3f rate=%.1f lift=0", speed,
                  force, force * speed / 3600.0, static_cast<double>(g_rate));
    return 1;
}

NIMLA_FIXTURE_EXPORT const char* NIMLA_CDECL cdm_LastError()
{
    return "";
}

NIMLA_FIXTURE_EXPORT std::int32_t NIMLA_CDECL SendFreb(float rate)
{
    g_rate = rate;
    ++g_rateCalls;
    return 0;
}

NIMLA_FIXTURE_EXPORT const char* NIMLA_CDECL FrebLastError()
{
    return "";
}

// For the test: the rate last set and how many times one was.
NIMLA_FIXTURE_EXPORT float NIMLA_CDECL FixtureRate()
{
    return g_rate;
}

NIMLA_FIXTURE_EXPORT std::int32_t NIMLA_CDECL FixtureRateCalls()
{
    return g_rateCalls;
}
