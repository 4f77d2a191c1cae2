#pragma once
#include <cstdint>

#include "app/StationMessage.h"

// The built-in sender's command line:
//     NimlaCalibManager --post-message <message> <wParam> <lParam>

namespace nimla {

inline constexpr const char kPostMessageSwitch[] = "--post-message";

// True when argv[1] is the sender's switch, whatever follows.
bool IsPostMessageCommand(int argc, const char* const* argv);

// A number as the sender takes it: decimal with an optional sign (within the
// signed 64-bit range), or "0x"/"0X" and 1 to 16 hexadecimal digits, taken as
// a 64-bit pattern (0xFFFFFFFFFFFFFFFF is -1). Nothing else, not even blanks.
bool ParseStationNumber(const char* text, std::int64_t* out);

// Exactly three numbers after the switch; the message number must fit 32
// unsigned bits. *out is a window message frame on success.
bool ParsePostMessageArguments(int argc, const char* const* argv, StationMessage* out);

}  // namespace nimla
