#pragma once
#include <cstdint>

// INI ("profile") files with the station platform's semantics: names match
// without regard to ASCII case (double-byte GBK characters never folded), the
// first of duplicated keys wins, a null key lists or deletes, a null value
// deletes. A write leaves every line it does not change byte-identical and
// replaces the file atomically.

namespace nimla::platform {

// Copies the value of [section] key into out (at most size-1 bytes, always
// terminated when size > 0) and returns the number of bytes copied. Missing
// file, section or key: the default (trailing blanks cut; null = "").
// A null key lists the section's key names, a null section the file's section
// names: each terminated, the list ending with an extra zero.
std::uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                                char* out, std::uint32_t size, const char* file);

// Leading blanks, sign and digits of the value ("42A" -> 42); a value with no
// leading digit gives 0; a missing key gives the default.
std::uint32_t ReadProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                             const char* file);

// Sets [section] key = value. A null value deletes the key; a null key deletes
// the whole section; a null section fails. The file is created when missing
// (its directory must exist). Returns false when the file could not be written.
bool WriteProfileString(const char* section, const char* key, const char* value, const char* file);

}  // namespace nimla::platform
