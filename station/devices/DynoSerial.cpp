// The station's serial device library for the dynamometer: SetSerial names the
// port, OpenSerial opens it, cdm_Sendcdminfo hands the dynamometer one
// numbered command. The lift and the emergency stop are commands of the
// dynamometer (0x1E up, 0x1F down, 0x1D emergency stop).
//
// Calibration components loaded into the same process reach the port the
// manager opened by loading this same file: the loader hands them the same
// instance, so cdm_ReadValues reads the open line.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/FixedText.h"
#include "station/devices/DeviceExport.h"
#include "station/devices/DeviceLink.h"

namespace {

struct SerialState {
    std::mutex lock;
    nimla::station::DeviceLink link{"serial device library"};
    std::string port = "COM1";
    int baud = 9600;
    int dataBits = 8;
    int stopBits = 1;
    std::string parity = "NONE";
};

SerialState& State()
{
    static SerialState state;
    return state;
}

bool ReadField(const std::string& values, const char* key, std::string& out)
{
    const std::string needle = std::string(key) + "=";
    std::size_t at = 0;
    while ((at = values.find(needle, at)) != std::string::npos) {
        if (at == 0 || values[at - 1] == ' ') {
            const std::size_t end = values.find(' ', at);
            out = values.substr(at + needle.size(), end == std::string::npos ? std::string::npos
                                                                              : end - at - needle.size());
            return true;
        }
        at += needle.size();
    }
    return false;
}

}  // namespace

NIMLA_DEVICE_EXPORT void NIMLA_DEVICE_CDECL SetSerial(const char* port, std::int32_t baud, std::int32_t dataBits,
                                                      std::int32_t stopBits, const char* parity)
{
    SerialState& s = State();
    std::lock_guard guard(s.lock);
    s.port = port != nullptr ? port : "";
    s.baud = baud;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.parity = parity != nullptr ? parity : "NONE";
}

NIMLA_DEVICE_EXPORT void NIMLA_DEVICE_CDECL OpenSerial()
{
    SerialState& s = State();
    std::lock_guard guard(s.lock);
    s.link.Open(s.port, s.baud, s.dataBits, s.stopBits, s.parity);
}

NIMLA_DEVICE_EXPORT void NIMLA_DEVICE_CDECL CloseSerial()
{
    SerialState& s = State();
    std::lock_guard guard(s.lock);
    s.link.Close();
}

// Nonzero when the dynamometer accepted the command.
NIMLA_DEVICE_EXPORT std::uint8_t NIMLA_DEVICE_CDECL cdm_Sendcdminfo(std::uint8_t code, std::int32_t first,
                                                                    std::int32_t second)
{
    SerialState& s = State();
    std::lock_guard guard(s.lock);
    char request[64];
    std::snprintf(request, sizeof request, "CMD %u %d %d", static_cast<unsigned>(code), first, second);
    std::string detail;
    return s.link.Request(request, detail) == nimla::station::DeviceLink::Answer::Accepted ? 1 : 0;
}

// Questions about the dynamometer's state: 0 does it answer at all, 1 is the
// lift up, 2 is the emergency stop latched. The other two values are unused.
NIMLA_DEVICE_EXPORT std::uint8_t NIMLA_DEVICE_CDECL cdm_Getcdminfo(std::int32_t item, std::int32_t,
                                                                   std::int32_t)
{
    SerialState& s = State();
    std::lock_guard guard(s.lock);
    std::string values;
    if (item == 0)
        return s.link.Request("PING", values) == nimla::station::DeviceLink::Answer::Accepted ? 1 : 0;
    if (s.link.Request("READ", values) != nimla::station::DeviceLink::Answer::Accepted)
        return 0;
    std::string v;
    if (item == 1)
        return ReadField(values, "lift", v) && v == "UP" ? 1 : 0;
    if (item == 2)
        return ReadField(values, "estop", v) && v == "1" ? 1 : 0;
    return 0;
}

// The dynamometer's live readings as "key=value" words separated by blanks
// (speed km/h, force N, power kW, lift, estop, rate Hz). 1 when read, 0 when
// not; out always holds a terminated text (empty on failure).
NIMLA_DEVICE_EXPORT std::int32_t NIMLA_DEVICE_CDECL cdm_ReadValues(char* out, std::int32_t size)
{
    SerialState& s = State();
    std::lock_guard guard(s.lock);
    std::string values;
    const bool ok = s.link.Request("READ", values) == nimla::station::DeviceLink::Answer::Accepted;
    if (out != nullptr && size > 0)
        nimla::platform::CopyFixedText(out, static_cast<std::size_t>(size), ok ? values.c_str() : "");
    return ok ? 1 : 0;
}

// Why the last open or command failed ("" when the last one worked).
NIMLA_DEVICE_EXPORT const char* NIMLA_DEVICE_CDECL cdm_LastError()
{
    SerialState& s = State();
    std::lock_guard guard(s.lock);
    static thread_local std::string copy;
    copy = s.link.LastError();
    return copy.c_str();
}
