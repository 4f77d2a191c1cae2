/*
 * Runs request-and-answer exchanges over one SerialLine and turns each failure into a sentence.
 * OpenSettings splits a settings text and passes the values to Open, which resolves the port name
 * through PortMap before it opens the line; Request then sends one line and sorts the reply.
 * openFailure_ remembers why the port did not open so that later requests can repeat it, while
 * lastError_ holds the latest failure. Nothing here locks, so callers have to serialize their
 * calls.
 */
#include "station/devices/DeviceLink.h"

#include <cstdio>
#include <cstdlib>

#include "station/devices/PortMap.h"

namespace nimla::station {

std::string SettingsField(const std::string& settingsText, int index)
{
    int field = 0;
    std::string out;
    for (std::size_t i = 0; i < settingsText.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(settingsText[i]);
        // A lead byte takes the following byte with it, whatever its value; a lead byte at the
        // very end has no partner and is handled as a single character.
        if (c >= 0x81 && c <= 0xFE && i + 1 < settingsText.size()) {
            if (field == index) {
                out += settingsText[i];
                out += settingsText[i + 1];
            }
            ++i;
            continue;
        }
        if (c == ',') {
            ++field;
            continue;
        }
        if (field == index)
            out += static_cast<char>(c);
    }
    // Only blanks are trimmed: field 1 of "COM6, 9600" is "9600". An index past the last field
    // gives an empty string, just like an empty field, and OpenSettings relies on that for its
    // defaults.
    std::size_t b = 0;
    while (b < out.size() && out[b] == ' ')
        ++b;
    std::size_t e = out.size();
    while (e > b && out[e - 1] == ' ')
        --e;
    return out.substr(b, e - b);
}

int DeviceLink::TimeoutMs()
{
    const char* text = std::getenv("NIMLA_PORT_TIMEOUT_MS");
    if (text != nullptr) {
        const long v = std::strtol(text, nullptr, 10);
        // Zero, negative, non-numeric or larger values fall through to 500.
        if (v > 0 && v <= 60000)
            return static_cast<int>(v);
    }
    return 500;
}

void DeviceLink::Fail(const std::string& sentence)
{
    lastError_ = std::string(deviceName_) + ": " + sentence;
    std::fprintf(stderr, "%s\n", lastError_.c_str());
}

bool DeviceLink::Open(const std::string& portName, int baud, int dataBits, int stopBits,
                      const std::string& parity)
{
    // The old line goes first, so a failed open leaves the link closed rather than still talking
    // to the previous port.
    line_.Close();
    portName_ = portName;
    std::string path;
    std::string error;
    if (!PortMap::Resolve(portName, path, error)) {
        openFailure_ = error;
        Fail(error);
        return false;
    }
    if (!line_.Open(path, baud, dataBits, stopBits, parity, error)) {
        openFailure_ = portName + ": " + error;
        Fail(openFailure_);
        return false;
    }
    openFailure_.clear();
    lastError_.clear();
    return true;
}

bool DeviceLink::OpenSettings(const std::string& settingsText)
{
    const std::string port = SettingsField(settingsText, 0);
    if (port.empty()) {
        line_.Close();
        openFailure_ = "settings \"" + settingsText + "\" name no port";
        Fail(openFailure_);
        return false;
    }
    const std::string baud = SettingsField(settingsText, 1);
    const std::string parity = SettingsField(settingsText, 2);
    const std::string dataBits = SettingsField(settingsText, 3);
    const std::string stopBits = SettingsField(settingsText, 4);
    // "COM6" alone means 9600 baud, 8 data bits, 1 stop bit, NONE. The defaults cover empty fields
    // only; a field without digits becomes 0 through atoi.
    return Open(port, baud.empty() ? 9600 : std::atoi(baud.c_str()), dataBits.empty() ? 8 : std::atoi(dataBits.c_str()),
                stopBits.empty() ? 1 : std::atoi(stopBits.c_str()), parity.empty() ? "NONE" : parity);
}

void DeviceLink::Close()
{
    line_.Close();
    // lastError_ stays, so the failure that led to closing can still be read.
    openFailure_.clear();
}

DeviceLink::Answer DeviceLink::Request(const std::string& request, std::string& detail)
{
    detail.clear();
    if (!line_.IsOpen()) {
        // The reason the port did not open is what the operator needs to read.
        Fail("\"" + request + "\" not sent: " + (openFailure_.empty() ? "the port is not open" : openFailure_));
        return Answer::Failed;
    }
    // A late answer to an earlier request that timed out would otherwise be taken for the answer
    // to this one.
    line_.DiscardInput();
    std::string error;
    if (!line_.WriteLine(request, error)) {
        Fail(portName_ + ": " + error);
        return Answer::Failed;
    }
    const int timeout = TimeoutMs();
    std::string reply;
    switch (line_.ReadLine(reply, timeout)) {
    case SerialLine::ReadResult::Timeout:
        Fail(portName_ + ": no answer to \"" + request + "\" within " + std::to_string(timeout) +
             " ms (is the bench simulator running?)");
        return Answer::Failed;
    case SerialLine::ReadResult::HungUp:
        Fail(portName_ + ": the device hung up (the bench simulator has gone away?)");
        return Answer::Failed;
    case SerialLine::ReadResult::Line:
        break;
    }
    // The blank is part of the match, so "OKAY" counts as unexpected. "OK lift=UP" gives the
    // detail "lift=UP", a bare "OK" an empty one.
    if (reply == "OK" || reply.rfind("OK ", 0) == 0) {
        detail = reply.size() > 3 ? reply.substr(3) : std::string();
        return Answer::Accepted;
    }
    if (reply == "ERR" || reply.rfind("ERR ", 0) == 0) {
        detail = reply.size() > 4 ? reply.substr(4) : std::string();
        Fail(portName_ + ": \"" + request + "\" refused: " + detail);
        return Answer::Refused;
    }
    Fail(portName_ + ": unexpected answer \"" + reply + "\" to \"" + request + "\"");
    return Answer::Failed;
}

}  // namespace nimla::station
