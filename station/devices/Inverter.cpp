// The station's inverter library: the frequency inverter that drives the
// dynamometer's rollers. The rate is the inverter's output frequency in Hz.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "station/devices/DeviceExport.h"
#include "station/devices/DeviceLink.h"

namespace {

struct InverterState {
    std::mutex lock;
    nimla::station::DeviceLink link{"inverter library"};
};

InverterState& State()
{
    static InverterState state;
    return state;
}

using Answer = nimla::station::DeviceLink::Answer;

}  // namespace

// Nonzero when the port is open and the inverter answers on it. The inverter
// line always runs at 9600 baud, 8 data bits, no parity, 1 stop bit.
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL OpenFreb(const char* port)
{
    InverterState& s = State();
    std::lock_guard guard(s.lock);
    if (!s.link.Open(port != nullptr ? port : "", 9600, 8, 1, "NONE"))
        return 0;
    std::string detail;
    if (s.link.Request("PING", detail) != Answer::Accepted) {
        s.link.Close();
        return 0;
    }
    return 1;
}

// 0 when the inverter took the rate; nonzero when it refused it or did not answer.
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL SendFreb(float rate)
{
    InverterState& s = State();
    std::lock_guard guard(s.lock);
    char request[64];
    std::snprintf(request, sizeof request, "RATE %.1f", static_cast<double>(rate));
    std::string detail;
    return s.link.Request(request, detail) == Answer::Accepted ? 0 : 1;
}

// Brings the rollers to rest before the line is let go: a calibration function
// that ends must not leave the dynamometer turning.
NIMLA_DEVICE_EXPORT void NIMLA_DEVICE_CDECL CloseFreb()
{
    InverterState& s = State();
    std::lock_guard guard(s.lock);
    if (s.link.IsOpen()) {
        std::string detail;
        s.link.Request("RATE 0.0", detail);
    }
    s.link.Close();
}

NIMLA_DEVICE_EXPORT const char* NIMLA_DEVICE_CDECL FrebLastError()
{
    InverterState& s = State();
    std::lock_guard guard(s.lock);
    static thread_local std::string copy;
    copy = s.link.LastError();
    return copy.c_str();
}
