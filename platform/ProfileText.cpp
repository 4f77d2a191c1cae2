/*
 * Holds an INI file's bytes as one string and a table of its lines as offsets into that string,
 * and answers lookups and edits from the two. Parse sorts lines into headers, keys and the rest;
 * lookups walk that table and hand out views into the bytes. Edits change only the bytes they must
 * and then parse again, because any change can move the offsets. Views obtained before an edit
 * must not be used after it. The static helpers work on plain texts: comparing names, checking
 * what may be written, and filling a caller's buffer.
 */
#include "platform/ProfileText.h"

#include <cstring>

#include "platform/Gbk.h"

namespace nimla::platform {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Width of the character starting at i: 2 for a lead byte followed by a valid
// second byte, else 1 (a stray lead byte stands for itself, so the byte after
// it is still seen as the delimiter it may be).
std::size_t CharWidth(std::string_view s, std::size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // The second byte must exist for a width of 2, so a loop stepping by this width ends exactly
    // at the text's end and never past it. The caller must pass an i below s.size().
    if (IsGbkLeadByte(b) && i + 1 < s.size() && IsGbkTrailByte(static_cast<unsigned char>(s[i + 1])))
        return 2;
    return 1;
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Up to the first NUL: what a C caller can see of a text.
std::string_view VisiblePart(std::string_view s)
{
    if (s.empty())
        return s;  // data() may be null, which memchr must not see
    const void* nul = std::memchr(s.data(), '\0', s.size());
    return nul == nullptr ? s : s.substr(0, static_cast<const char*>(nul) - s.data());
}

}  // namespace

ProfileText::ProfileText(std::string bytes) : bytes_(std::move(bytes))
{
    Parse();
}

std::string_view ProfileText::TrimBlanks(std::string_view text)
{
    // Safe byte by byte: neither blank can be the second byte of a GBK character.
    std::size_t b = 0;
    while (b < text.size() && IsBlank(text[b]))
        ++b;
    return TrimTrailingBlanks(text.substr(b));
}

std::string_view ProfileText::TrimTrailingBlanks(std::string_view text)
{
    std::size_t e = text.size();
    while (e > 0 && IsBlank(text[e - 1]))
        --e;
    return text.substr(0, e);
}

// Equal lengths are required first, so b can be read at each index used for a. A double-byte
// character must match byte for byte: B0 41 and B0 61 are different characters, though their
// second bytes are 'A' and 'a'.
bool ProfileText::NamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    std::size_t i = 0;
    while (i < a.size()) {
        if (CharWidth(a, i) == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            i += 2;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
        ++i;
    }
    return true;
}

// Rebuilds the whole table from bytes_. Each line begins where the one before ended, so the lines
// cover the file without gaps. Blank lines, comments, an unclosed '[' and lines without '=' are
// stored too, but with no kind set here, so lookups pass over them.
void ProfileText::Parse()
{
    lines_.clear();
    const std::string_view all(bytes_);
    std::size_t pos = 0;
    while (pos < all.size()) {
        Line line;
        line.begin = pos;
        std::size_t e = pos;
        while (e < all.size() && all[e] != '\r' && all[e] != '\n')
            ++e;
        line.textEnd = e;
        // CR and LF are never GBK second bytes, so endings are found bytewise.
        if (e < all.size())
            e += (all[e] == '\r' && e + 1 < all.size() && all[e + 1] == '\n') ? 2 : 1;
        line.end = e;
        pos = e;

        std::size_t b = line.begin;
        while (b < line.textEnd && IsBlank(all[b]))
            ++b;
        const std::string_view text = all.substr(b, line.textEnd - b);
        if (text.empty() || text[0] == ';') {
            lines_.push_back(line);
            continue;
        }
        if (text[0] == '[') {
            std::size_t i = 1;
            // Steps by character because ']' (0x5D) can be the second byte of a GBK character and
            // must not close the header there.
            while (i < text.size() && text[i] != ']')
                i += CharWidth(text, i);
            if (i < text.size()) {
                const std::string_view inner = text.substr(1, i - 1);
                const std::string_view name = TrimBlanks(inner);
                line.kind = Kind::Header;
                // Offset of the trimmed name within the file. For "[ a ]" at offset 0, inner
                // starts at 1 and the name one byte further, giving nameBegin 2 and nameEnd 3.
                line.nameBegin = b + 1 + static_cast<std::size_t>(name.data() - inner.data());
                line.nameEnd = line.nameBegin + name.size();
            }
            lines_.push_back(line);
            continue;
        }
        const std::size_t eq = text.find('=');  // '=' is never a GBK second byte
        if (eq != std::string_view::npos) {
            const std::string_view rawName = text.substr(0, eq);
            const std::string_view name = TrimTrailingBlanks(rawName);
            line.kind = Kind::Key;
            line.nameBegin = b;
            line.nameEnd = b + name.size();
            // In "k = v " at offset 0 the '=' is at 2, so valueBegin becomes 4 and valueEnd 5,
            // while textEnd stays 6. SetValue relies on that difference to replace trailing blanks
            // as well.
            std::size_t v = b + eq + 1;
            while (v < line.textEnd && IsBlank(all[v]))
                ++v;
            line.valueBegin = v;
            line.valueEnd = v + TrimTrailingBlanks(all.substr(v, line.textEnd - v)).size();
        }
        lines_.push_back(line);
    }
}

std::string_view ProfileText::NameOf(const Line& line) const
{
    return std::string_view(bytes_).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

// Index of the first header with this name, or lines_.size() when there is none; callers test for
// that value before using the index. Later sections of the same name are therefore not seen by
// Value, KeyNames, SetValue or DeleteKey.
std::size_t ProfileText::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Header && NamesEqual(NameOf(lines_[i]), section))
            return i;
    return lines_.size();
}

// Index of the next header after h, or lines_.size() for the last section: one past the section's
// final line.
std::size_t ProfileText::SectionEnd(std::size_t h) const
{
    std::size_t i = h + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Header)
        ++i;
    return i;
}

std::size_t ProfileText::FindKey(std::size_t h, std::string_view key) const
{
    const std::size_t end = SectionEnd(h);
    for (std::size_t i = h + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && NamesEqual(NameOf(lines_[i]), key))
            return i;
    return lines_.size();
}

std::optional<std::string_view> ProfileText::Value(std::string_view section, std::string_view key) const
{
    const std::size_t h = FindSection(section);
    if (h == lines_.size())
        return std::nullopt;
    const std::size_t k = FindKey(h, key);
    if (k == lines_.size())
        return std::nullopt;
    std::string_view v =
        std::string_view(bytes_).substr(lines_[k].valueBegin, lines_[k].valueEnd - lines_[k].valueBegin);
    // One matching pair of quotes is taken off, so blanks inside them survive the trimming. The
    // length test keeps a lone quote from counting as both ends of a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::vector<std::string_view> ProfileText::SectionNames() const
{
    std::vector<std::string_view> names;
    for (const Line& line : lines_)
        if (line.kind == Kind::Header)
            names.push_back(NameOf(line));
    return names;
}

// A missing section gives nullopt, one without keys an empty list. Duplicated keys appear as often
// as they stand in the file.
std::optional<std::vector<std::string_view>> ProfileText::KeyNames(std::string_view section) const
{
    const std::size_t h = FindSection(section);
    if (h == lines_.size())
        return std::nullopt;
    std::vector<std::string_view> names;
    const std::size_t end = SectionEnd(h);
    for (std::size_t i = h + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key)
            names.push_back(NameOf(lines_[i]));
    return names;
}

// Only a file's last line can lack an ending, so this is the first line's ending, or CRLF when the
// file is empty or is one unended line.
std::string_view ProfileText::LineEnding() const
{
    for (const Line& line : lines_)
        if (line.end > line.textEnd)
            return std::string_view(bytes_).substr(line.textEnd, line.end - line.textEnd);
    return "\r\n";
}

// Returns whether the bytes changed, so false means the value was already there, not a failure.
// The texts go in unchecked; CanWrite holds the rules they must meet.
bool ProfileText::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string eol(LineEnding());
    const std::size_t h = FindSection(section);
    // A new section goes at the end of the file. An empty file given s, k and v becomes "[s]",
    // CRLF, "k=v", CRLF.
    if (h == lines_.size()) {
        std::string add;
        if (!bytes_.empty() && bytes_.back() != '\n' && bytes_.back() != '\r')
            add += eol;
        add += '[';
        add += section;
        add += ']';
        add += eol;
        add += key;
        add += '=';
        add += value;
        add += eol;
        bytes_ += add;
        Parse();
        return true;
    }
    const std::size_t k = FindKey(h, key);
    if (k != lines_.size()) {
        const Line& line = lines_[k];
        // Counts to the end of the text, not to valueEnd, so the comparison sees quotes and
        // trailing blanks. Setting 2 over "k = 1 " gives "k = 2": blanks after '=' stay, those
        // after the old value go.
        const std::size_t n = line.textEnd - line.valueBegin;
        if (std::string_view(bytes_).substr(line.valueBegin, n) == value)
            return false;
        bytes_.replace(line.valueBegin, n, value);
        Parse();
        return true;
    }
    // The new key follows the section's last key, or its header if it has none, so blank lines and
    // comments closing the section stay below it.
    std::size_t after = h;
    const std::size_t end = SectionEnd(h);
    for (std::size_t i = h + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key)
            after = i;
    std::string add;
    std::size_t at = lines_[after].end;
    if (lines_[after].end == lines_[after].textEnd)
        add += eol;  // the last line of the file had no ending of its own
    add += key;
    add += '=';
    add += value;
    add += eol;
    // A lone CR ending right before a line that starts with LF would read as
    // one CRLF: the new line would swallow the blank line after it.
    if (add.back() == '\r' && at < bytes_.size() && bytes_[at] == '\n')
        add += '\n';
    bytes_.insert(at, add);
    Parse();
    return true;
}

// The ranges must be in ascending order and must not overlap, as both callers build them. Removing
// "k=1" LF from between "x" CR and an empty LF line would leave "x" CR LF, one line; the added LF
// keeps two.
void ProfileText::Erase(const std::vector<std::pair<std::size_t, std::size_t>>& ranges)
{
    // Back to front, so the offsets of ranges still to be erased do not move.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        const std::size_t at = it->first;
        bytes_.erase(at, it->second - at);
        // Taking lines out may bring a lone CR ending next to a line that
        // starts with LF, which would read as one CRLF and lose a line; the
        // line before then ends in CRLF instead (its text is kept).
        if (at > 0 && at < bytes_.size() && bytes_[at - 1] == '\r' && bytes_[at] == '\n')
            bytes_.insert(at, 1, '\n');
    }
    Parse();
}

// Removes every duplicate of the key in the section; if only the first went, the next one would
// become the value.
bool ProfileText::DeleteKey(std::string_view section, std::string_view key)
{
    const std::size_t h = FindSection(section);
    if (h == lines_.size())
        return false;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const std::size_t end = SectionEnd(h);
    for (std::size_t i = h + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && NamesEqual(NameOf(lines_[i]), key))
            ranges.emplace_back(lines_[i].begin, lines_[i].end);
    if (ranges.empty())
        return false;
    Erase(ranges);
    return true;
}

bool ProfileText::DeleteSection(std::string_view section)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::Header || !NamesEqual(NameOf(lines_[i]), section))
            continue;
        const std::size_t end = SectionEnd(i);
        ranges.emplace_back(lines_[i].begin, end == lines_.size() ? bytes_.size() : lines_[end].begin);
        // The loop's increment then lands on the next header, which may carry the same name again.
        i = end - 1;
    }
    if (ranges.empty())
        return false;
    Erase(ranges);
    return true;
}

bool ProfileText::CanWrite(std::string_view section, const char* key, const char* value)
{
    auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (hasBreak(section))
        return false;
    for (std::size_t i = 0; i < section.size(); i += CharWidth(section, i)) {
        if (section[i] == ']')
            return false;
        // A name ending in a lead byte would take the header's closing ']'
        // as its second byte: the header would not read as one.
        if (IsGbkLeadByte(static_cast<unsigned char>(section[i])) && i + 1 == section.size())
            return false;
    }
    if (key != nullptr) {
        const std::string_view k(key);
        // Trimmed because Parse skips leading blanks: a key " ;a" would read back as a comment.
        const std::string_view t = TrimBlanks(k);
        if (hasBreak(k) || k.find('=') != std::string_view::npos)
            return false;
        if (!t.empty() && (t[0] == '[' || t[0] == ';'))
            return false;
    }
    if (value != nullptr && hasBreak(value))
        return false;
    return true;
}

std::uint32_t ProfileText::CopyValue(std::string_view value, char* out, std::uint32_t size)
{
    if (out == nullptr || size == 0)
        return 0;
    const std::string_view v = VisiblePart(value);
    // One byte is kept for the terminator: "abcdef" with size 4 copies "abc" and returns 3.
    const std::size_t n = v.size() < size - 1 ? v.size() : size - 1;
    if (n > 0)
        std::memcpy(out, v.data(), n);
    out[n] = '\0';
    return static_cast<std::uint32_t>(n);
}

std::uint32_t ProfileText::CopyList(const std::vector<std::string_view>& names, char* out,
                                    std::uint32_t size)
{
    if (out == nullptr || size == 0)
        return 0;
    std::string list;
    for (std::string_view name : names) {
        list += VisiblePart(name);
        list += '\0';
    }
    // Names "a" and "b" make a list of 4 bytes. Size 5 holds it with the extra zero and returns 4;
    // size 4 keeps the first 2 bytes, adds two zeros and returns 2.
    if (list.size() + 1 <= size) {
        std::memcpy(out, list.data(), list.size());
        out[list.size()] = '\0';
        // An empty list still ends in two zeros for callers that walk to "\0\0".
        if (list.empty() && size >= 2)
            out[1] = '\0';
        return static_cast<std::uint32_t>(list.size());
    }
    // Handled apart because size - 2 would wrap around to a huge length for the copy below.
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, list.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

std::uint32_t ProfileText::ParseInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Unsigned arithmetic, so too many digits wrap instead of being undefined: "4294967297"
        // gives 1.
        n = n * 10u + static_cast<std::uint32_t>(text[i] - '0');
        ++i;
    }
    return negative ? 0u - n : n;
}

}  // namespace nimla::platform
