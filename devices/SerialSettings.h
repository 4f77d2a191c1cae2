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

#include "contracts/SerialSettings.h"

namespace nimla {

void ParseSerialSettings(SerialSettings& record, const char* text);

}  // namespace nimla
