#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes of one INI file in memory, read and edited the way the station's
// profile API does it. Portable: no OS call here, so the same engine serves the
// Linux build, the tests and the fuzzer.
//
// Lines: CRLF, LF and CR-only endings are all line ends and each line keeps its
// own. A header is a line whose first non-blank byte is '[' and that holds a
// later ']' (the first one, stepping over double-byte characters); a key line
// holds '=' and does not start with '[' or ';'. Lines starting with ';' are
// comments. Everything else (blank lines, stray text, lines before the first
// header) belongs to no key and is kept as it is.
//
// Names match without regard to ASCII case; a GBK double-byte character is one
// unit whose second byte is never folded. Blanks (space, tab) around names and
// values do not count. The first of duplicated sections, and in it the first of
// duplicated keys, is the one that is read and changed.
//
// A NUL byte is an ordinary byte of its line: the line keeps it on every edit.
// Only the copy into a caller's buffer stops at it, since a C caller could not
// see past it anyway.

namespace nimla::platform {

class ProfileText {
public:
    explicit ProfileText(std::string bytes = {});

    const std::string& Bytes() const { return bytes_; }

    // The value of [section] key, blanks trimmed and one pair of matching
    // quotes ("v" or 'v') removed; nullopt when the section or key is absent.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

    // Header names in file order (duplicates as they stand).
    std::vector<std::string_view> SectionNames() const;

    // Key names of the first section of that name in file order; nullopt when
    // there is no such section.
    std::optional<std::vector<std::string_view>> KeyNames(std::string_view section) const;

    // Edits. Each returns true when the bytes changed; every line it does not
    // mean to change keeps its bytes. New lines take the file's line ending
    // (see LineEnding).
    //
    // SetValue: an existing key keeps its line up to the value, which is
    // replaced; a new key goes after the last key line of its section (right
    // after the header when it has none) as "key=value"; a new section goes at
    // the end of the file.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line of the key in the section that reads see, so that a
    // later read finds it absent.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes the header and all lines up to the next header, for every
    // section of that name: with only the first one gone, a duplicate would
    // come back into sight and the data meant to be removed would still read.
    bool DeleteSection(std::string_view section);

    // The ending of the file's first line that has one; CRLF for a file
    // without any, because the stations' own tools write CRLF.
    std::string_view LineEnding() const;

    // False for names and values that, written as they are, would change the
    // file's structure: a line break anywhere, ']' in a section name, '=' in a
    // key or a key starting with '[' or ';'. Such a write would silently make
    // other keys or sections (or lose this one), so it is refused.
    static bool CanWrite(std::string_view section, const char* key, const char* value);

    // Name comparison: ASCII case folded, GBK second bytes compared exactly.
    static bool NamesEqual(std::string_view a, std::string_view b);

    // Caller's buffer, as the station's API fills it. CopyValue: at most size-1
    // bytes and a terminator, returns the bytes copied. CopyList: each name
    // terminated and one more zero at the end; returns the length without the
    // final zero; a list cut by the buffer ends in two zeros and returns
    // size-2. Both return 0 and write nothing when size is 0.
    static std::uint32_t CopyValue(std::string_view value, char* out, std::uint32_t size);
    static std::uint32_t CopyList(const std::vector<std::string_view>& names, char* out,
                                  std::uint32_t size);

    // Leading blanks, an optional sign and decimal digits; 0 when there is no
    // digit. Wraps modulo 2^32 as the station's API does, so "-5" is
    // (uint32)-5.
    static std::uint32_t ParseInt(std::string_view text);

    static std::string_view TrimBlanks(std::string_view text);
    static std::string_view TrimTrailingBlanks(std::string_view text);

private:
    enum class Kind { Other, Header, Key };
    struct Line {
        std::size_t begin = 0;
        std::size_t textEnd = 0;  // before the line ending
        std::size_t end = 0;      // after the line ending
        Kind kind = Kind::Other;
        std::size_t nameBegin = 0, nameEnd = 0;
        std::size_t valueBegin = 0, valueEnd = 0;  // keys: trimmed value
    };

    void Parse();
    std::string_view NameOf(const Line& line) const;
    // Index of the first header named section, or lines_.size().
    std::size_t FindSection(std::string_view section) const;
    // One past the last line of the section whose header is at index h.
    std::size_t SectionEnd(std::size_t h) const;
    std::size_t FindKey(std::size_t h, std::string_view key) const;
    // Removes the given byte ranges (sorted, not overlapping) and re-parses.
    void Erase(const std::vector<std::pair<std::size_t, std::size_t>>& ranges);

    std::string bytes_;
    std::vector<Line> lines_;
};

}  // namespace nimla::platform
