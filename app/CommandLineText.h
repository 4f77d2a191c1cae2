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

// How the command line's bytes are to be read, from the locale's code set
// (platform::ProcessCodeSet): a UTF-8 locale's arguments are converted to GBK;
// in any other locale (GBK, GB18030, the C locale) the bytes are handed on
// as they are, GBK already.
enum class ArgumentEncoding { Utf8, Bytes };
ArgumentEncoding ArgumentEncodingOf(std::string_view codeSet);

// The arguments (position 0 = program) as the GBK texts the main window reads.
// Utf8: every argument is converted (a character GBK lacks becomes '?'); an
// argument after position 0 that is not valid UTF-8 is refused, not guessed
// at: false, with its position in *badPosition. Bytes: copied unchanged.
bool GbkArguments(int argc, const char* const* argv, ArgumentEncoding encoding, std::vector<std::string>& out,
                  int* badPosition = nullptr);

}  // namespace nimla
