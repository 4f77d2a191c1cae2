#pragma once
#include <cstdint>

// INI ("profile") files with the station platform's semantics: names match
// without regard to ASCII case (double-byte GBK characters never folded), the
// first of duplicated keys and sections wins, a null key lists or deletes, a
// null value deletes. Every call reads the file afresh (edits by other
// programs are seen, a deleted file reads as missing). A write leaves every
// line it does not change byte-identical, gives new lines the ending of the
// file's first line (CRLF for a new file, as the stations' tools write) and
// replaces the file atomically. Writers on Linux take a lock on the file's
// directory for the read-modify-write, so two programs editing one file lose
// no edit, and the next write removes a killed writer's temporary file. A
// path that is not a regular file (a FIFO, a directory) reads as missing and
// is never written, without waiting on it. File names are GBK, as the
// records hold them. Texts are bytes (GBK); a NUL byte inside a
// file is an ordinary byte of its line, and a value holding one reads up to it.

namespace nimla::platform {

// Copies the value of [section] key into out (at most size-1 bytes, always
// terminated when size > 0) and returns the number of bytes copied; size 0 or
// a null out copies nothing and returns 0. Missing file, section or key: the
// default (trailing blanks cut; null = "").
// A null key lists the section's key names, a null section the file's section
// names: each terminated, the list ending with an extra zero; the result is
// the length without that last zero. A list cut by the buffer ends in two
// zeros and returns size-2. A missing file or section lists nothing (two
// zeros, 0); lists never use the default.
std::uint32_t ReadProfileString(const char* section, const char* key, const char* defaultValue,
                                char* out, std::uint32_t size, const char* file);

// Leading blanks, sign and digits of the value ("42A" -> 42, "-5" ->
// (uint32)-5, wrapping modulo 2^32); a value with no leading digit gives 0; a
// missing key or an empty value ("k=") gives the default.
std::uint32_t ReadProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                             const char* file);

// Sets [section] key = value. A null value deletes the key; a null key deletes
// the whole section (every section of that name); a null section fails. The
// file is created when missing (its directory must exist); a deletion creates
// no file. Returns true when the file says what was asked (also when nothing
// had to change), false when it could not be written: missing or read-only
// directory, read-only file, or a name or value that would break the file's
// structure (a line break, ']' in a section name, '=' in a key, a key starting
// with '[' or ';'). On false the file is unchanged.
bool StoreProfileString(const char* section, const char* key, const char* value, const char* file);

}  // namespace nimla::platform
