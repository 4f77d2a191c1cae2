#pragma once
#include <string>

// The code set the process's locale says its texts (the command line among
// them) are written in.

namespace nimla::platform {

// Linux: nl_langinfo(CODESET) after setlocale(LC_CTYPE, "") ("UTF-8",
// "GB18030", "ANSI_X3.4-1968" for the C locale). Windows: the ANSI code page
// the A functions use, as "CP936" and the like.
std::string ProcessCodeSet();

}  // namespace nimla::platform
