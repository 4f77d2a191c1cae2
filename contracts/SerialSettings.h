#pragma once
// A device's serial port split into its five fields, as the serial device
// library reads it: the record's bytes cross into a library we do not build,
// so every field sits at a fixed offset. devices/SerialSettings.h fills it
// from the station's one-line text.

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

}  // namespace nimla
