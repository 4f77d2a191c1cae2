#pragma once
#include <string>

#include "station/devices/SerialLine.h"

// One device reached over one serial line with the bench's line protocol: a
// request line goes out, one answer line comes back, "OK ..." when the device
// did what it was asked, "ERR <reason>" when it refused. The last failure is
// kept as a sentence (and written to stderr) for the operator and the logs;
// the library entry points themselves only report true or false.

namespace nimla::station {

class DeviceLink {
public:
    enum class Answer { Accepted, Refused, Failed };

    explicit DeviceLink(const char* deviceName) : deviceName_(deviceName) {}

    // Port by station name ("COM6") or device path, through PortMap.
    bool Open(const std::string& portName, int baud, int dataBits, int stopBits, const std::string& parity);
    // A settings text "COM6,9600,NONE,8,1": port, baud, parity, data bits, stop bits.
    bool OpenSettings(const std::string& settingsText);
    void Close();
    bool IsOpen() const { return line_.IsOpen(); }
    const std::string& PortName() const { return portName_; }

    // Sends one request and waits (bounded) for its answer. The text after
    // "OK " or "ERR " lands in detail.
    Answer Request(const std::string& request, std::string& detail);

    const std::string& LastError() const { return lastError_; }
    void Fail(const std::string& sentence);

    // Answer deadline in milliseconds: NIMLA_PORT_TIMEOUT_MS, else 500.
    static int TimeoutMs();

private:
    const char* deviceName_;
    SerialLine line_;
    std::string portName_;
    std::string lastError_;
    std::string openFailure_;
};

// Splits a settings text at its commas (GBK double-byte characters are stepped
// over, so a second byte that happens to be ',' never splits a field).
std::string SettingsField(const std::string& settingsText, int index);

}  // namespace nimla::station
