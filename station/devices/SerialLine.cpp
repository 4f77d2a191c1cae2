#include "station/devices/SerialLine.h"

#include <chrono>

// The parts of a serial line that do not depend on the system: which
// settings are taken, and how received bytes become lines.

namespace nimla::station {

namespace {

bool Upper(const std::string& s, const char* a, const char* b)
{
    std::string u;
    for (char c : s)
        u += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return u == a || u == b;
}

}  // namespace

bool SerialLine::CheckSettings(int baud, int dataBits, int stopBits, const std::string& parity, Parity& out,
                               std::string& error)
{
    // The rates the station's devices use; both systems take exactly these,
    // so a station file behaves the same on either.
    static constexpr int kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    bool rateKnown = false;
    for (int rate : kRates)
        rateKnown = rateKnown || rate == baud;
    if (!rateKnown) {
        error = "baud rate " + std::to_string(baud) + " is not supported";
        return false;
    }
    if (dataBits < 5 || dataBits > 8) {
        error = std::to_string(dataBits) + " data bits are not supported";
        return false;
    }
    if (stopBits != 1 && stopBits != 2) {
        error = std::to_string(stopBits) + " stop bits are not supported";
        return false;
    }
    if (Upper(parity, "NONE", "N"))
        out = Parity::None;
    else if (Upper(parity, "EVEN", "E"))
        out = Parity::Even;
    else if (Upper(parity, "ODD", "O"))
        out = Parity::Odd;
    else {
        error = "parity " + parity + " is not supported";
        return false;
    }
    return true;
}

bool SerialLine::TakePendingLine(std::string& line)
{
    const std::size_t lf = pending_.find('\n');
    if (lf == std::string::npos)
        return false;
    line = pending_.substr(0, lf);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    pending_.erase(0, lf + 1);
    return true;
}

void SerialLine::KeepPending(const char* data, std::size_t size)
{
    pending_.append(data, size);
    if (pending_.size() > 4096)  // a device that never ends its line
        pending_.erase(0, pending_.size() - 4096);
}

SerialLine::ReadResult SerialLine::ReadLine(std::string& line, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (TakePendingLine(line))
            return ReadResult::Line;
        if (!IsOpen())
            return ReadResult::HungUp;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ReadResult::Timeout;
        if (ReadSome(static_cast<int>(left)) == Received::HungUp)
            return ReadResult::HungUp;
    }
}

}  // namespace nimla::station
