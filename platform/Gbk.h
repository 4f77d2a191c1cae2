#pragma once
#include <string>
#include <string_view>

// GBK (code page 936) <-> UTF-8. Invalid or cut input never fails: each byte
// that does not start a valid character becomes U+FFFD (to UTF-8) or '?' (to GBK).

namespace nimla::platform {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// True when byte b starts a GBK double-byte character (0x81-0xFE). Parsers that
// look for ASCII delimiters or fold ASCII case must step over its second byte.
constexpr bool IsGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
// True when b may follow a lead byte as the second byte of a character.
constexpr bool IsGbkTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace nimla::platform
