#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "station/devices/DeviceLink.h"

// What the two bench libraries share: one analyser bench on one line, started
// with a settings text, asked for readings, zeroed and stopped.

namespace nimla::station {

class BenchSession {
public:
    explicit BenchSession(const char* deviceName) : link_(deviceName) {}

    // Opens the line of settingsText and asks the bench to start. 1 when it runs.
    std::int32_t Start(const std::string& settingsText);
    // "COM<number>,9600,NONE,8,1": the older start by port number.
    std::int32_t StartByNumber(std::int32_t portNumber);
    void Stop();
    // 1 when the bench took the zero command.
    std::int32_t Zero();
    // The bench's readings as "key=value" words; out always terminated.
    std::int32_t ReadValues(char* out, std::int32_t size);
    const char* LastError();

private:
    std::mutex lock_;
    DeviceLink link_;
    std::string errorCopy_;
};

}  // namespace nimla::station
