/*
 * Splits, trims and cuts GBK text by whole characters, walking from the start because the second
 * byte of a character can equal an ASCII separator such as '|'.
 */
#include "station/sysenv/GbkText.h"

#include <cstring>

#include "platform/Gbk.h"

namespace nimla::standin {

// A lead byte right before the terminator counts as one byte, so no walk steps over the end.
std::size_t CharacterLength(const char* text)
{
    return platform::IsGbkLeadByte(static_cast<unsigned char>(text[0])) && text[1] != '\0' ? 2 : 1;
}

// Returns 1 for a field, even an empty one, 0 when there is none and -1 for a null pointer. "a,,b"
// has an empty field 1 and no field 3.
int CopyField(const char* source, char separator, long long index, char* destination)
{
    if (source == nullptr || destination == nullptr)
        return -1;
    if (index < 0) {
        destination[0] = '\0';
        return 0;
    }
    const char* p = source;
    for (long long field = 0; field < index; ++field) {
        while (*p != '\0' && *p != separator)
            p += CharacterLength(p);
        if (*p == '\0') {
            destination[0] = '\0';
            return 0;
        }
        ++p;  // the separator
    }
    const char* end = p;
    while (*end != '\0' && *end != separator)
        end += CharacterLength(end);
    const std::size_t length = static_cast<std::size_t>(end - p);
    // memmove: a caller may split a text into its own buffer.
    std::memmove(destination, p, length);
    destination[length] = '\0';
    return 1;
}

void TrimLeading(char* text, char c)
{
    if (text == nullptr)
        return;
    char* p = text;
    while (*p != '\0' && CharacterLength(p) == 1 && *p == c)
        ++p;
    if (p != text)
        std::memmove(text, p, std::strlen(p) + 1);
}

void TrimTrailing(char* text, char c)
{
    if (text == nullptr)
        return;
    // Seen from the end, a last byte could be half a character, so the walk goes forward.
    char* keep = text;  // end of the last character that stays
    for (char* p = text; *p != '\0';) {
        const std::size_t n = CharacterLength(p);
        p += n;
        if (n == 2 || p[-1] != c)
            keep = p;
    }
    *keep = '\0';
}

std::string CutToCharacters(const std::string& text, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t n = CharacterLength(text.c_str() + end);
        // A two-byte character that would straddle the limit is left out whole.
        if (end + n > maxBytes)
            break;
        end += n;
    }
    return text.substr(0, end);
}

}  // namespace nimla::standin
