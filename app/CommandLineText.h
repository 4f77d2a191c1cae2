#pragma once
#include <string>
#include <string_view>
#include <vector>

// The process's command line as the manager's contracts see it.

namespace nimla {

// The program file's name without directory and without its last extension
// ("/opt/line/NimlaCalibManager" and "NimlaCalibManager.exe" both give
// "NimlaCalibManager"). It names the single-instance mark and the message
// socket. An argv[0] that yields no name gives "NimlaCalibManager".
std::string ExecutableBaseName(const char* argv0);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The arguments (position 0 = program) as the GBK texts the main window reads.
// The line's programs on Linux hand over their arguments in the locale's
// encoding, UTF-8: such an argument is converted to GBK (a character GBK lacks
// becomes '?'). An argument that is not valid UTF-8 is taken as already GBK and
// passed byte for byte, so a caller that sends GBK directly still works.
std::vector<std::string> GbkArguments(int argc, const char* const* argv);

}  // namespace nimla
