#pragma once
#include <string>
#include <string_view>

// The edge between the system's GBK texts and the Linux file system, whose
// names are UTF-8. Every path handed to the OS from a GBK text goes through
// OsPathFromGbk first, and every name the OS hands back through GbkFromOsName.
// Neither guesses: a text that does not convert is no name at all, so the
// file it would stand for is absent. (On Windows the A functions take code
// page 936 themselves; this file has no Windows counterpart.)

namespace nimla::platform {

// False when gbk holds a byte sequence that is no GBK character.
bool OsPathFromGbk(std::string_view gbk, std::string& out);

// False when name is not UTF-8 or holds a character GBK lacks.
bool GbkFromOsName(std::string_view name, std::string& out);

}  // namespace nimla::platform
