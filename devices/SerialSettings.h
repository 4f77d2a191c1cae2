#pragma once
// A device's serial port as the station configuration describes it: one text
// of five comma-separated fields, port, baud rate, parity, data bits, stop
// bits ("COM6,9600,NONE,8,1"), and the fixed-width record it is split into.
//
// What a caller gets: ParseSerialSettings(record, text) fills port, baud,
// parity, dataBits and stopBits with fields 0 to 4 of the text, as the system
// environment library's GetField splits them; settingsText and componentPath
// are left as they were. A field longer than its record field is cut at the
// field's width and terminated. A field GetField does not write (a text with
// fewer fields, or GetField not available) leaves its record field empty.
// Converting baud, dataBits and stopBits to numbers is the caller's business.

#include <cstddef>

namespace nimla {

struct SerialSettings {
    char port[32] = "COM1";
    char baud[32] = "9600";
    char parity[10] = "NONE";
    char dataBits[10] = "8";
    char stopBits[10] = "1";
    char settingsText[200] = "COM6,9600,NONE,8,1";
    char componentPath[300] = "";
};

static_assert(offsetof(SerialSettings, port) == 0);
static_assert(offsetof(SerialSettings, baud) == 32);
static_assert(offsetof(SerialSettings, parity) == 64);
static_assert(offsetof(SerialSettings, dataBits) == 74);
static_assert(offsetof(SerialSettings, stopBits) == 84);
static_assert(offsetof(SerialSettings, settingsText) == 94);
static_assert(offsetof(SerialSettings, componentPath) == 294);
static_assert(sizeof(SerialSettings) == 594);

void ParseSerialSettings(SerialSettings& record, const char* text);

}  // namespace nimla
