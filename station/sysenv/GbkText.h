#pragma once
#include <cstddef>
#include <string>

// Text handling of the stand-in on GBK bytes: every scan steps over
// double-byte characters, whose second byte may look like an ASCII letter or
// delimiter.

namespace nimla::standin {

// Bytes of the character starting at text[0] (1 or 2; 1 for a lead byte
// that the text ends after).
std::size_t CharacterLength(const char* text);

// The field `index` (0 = first) of source, split at the single-byte
// separator, copied whole into destination. 1: found; 0: no such field
// (destination empty); -1: null source or destination (nothing written).
int CopyField(const char* source, char separator, long long index, char* destination);

// Removes leading / trailing single-byte characters equal to c, in place.
void TrimLeading(char* text, char c);
void TrimTrailing(char* text, char c);

// The longest prefix of text of at most maxBytes bytes that ends on a
// character boundary.
std::string CutToCharacters(const std::string& text, std::size_t maxBytes);

}  // namespace nimla::standin
