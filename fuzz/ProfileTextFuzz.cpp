// The in-memory profile engine on random files and random calls.
//
// Input: the file's bytes up to the first 0x01 byte, then calls, each an
// operation byte and its texts separated by 0x02.
//
// Invariants: no fault; every line a call does not mean to change keeps its
// bytes, its ending and its order; a refused or no-op edit changes nothing;
// what was written reads back, what was deleted reads absent; copies into a
// caller's buffer never write past the size they were given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/Gbk.h"
#include "platform/ProfileText.h"

namespace {

using nimla::platform::ProfileText;

// Names the broken invariant before the fuzzer records the input.
#define Check(condition) \
    do { \
        if (!(condition)) { \
            std::fprintf(stderr, "invariant broken at line %d: %s\n", __LINE__, #condition); \
            std::abort(); \
        } \
    } while (false)

// Lines with their endings, split as the engine splits them (CRLF, LF, CR).
std::vector<std::string_view> Lines(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t b = 0;
    while (b < s.size()) {
        std::size_t e = b;
        while (e < s.size() && s[e] != '\n' && s[e] != '\r')
            ++e;
        if (e < s.size())
            e += (s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n') ? 2 : 1;
        out.push_back(s.substr(b, e - b));
        b = e;
    }
    return out;
}

bool HasEnding(std::string_view line)
{
    return !line.empty() && (line.back() == '\n' || line.back() == '\r');
}

// The lines of `before` and `after` that differ, once the longest equal head
// and tail are taken away.
struct Change {
    std::vector<std::string_view> removed, added;
    bool removedIsLastUnended = false;
};

Change Diff(std::string_view before, std::string_view after)
{
    const auto b = Lines(before), a = Lines(after);
    std::size_t p = 0;
    while (p < b.size() && p < a.size() && b[p] == a[p])
        ++p;
    std::size_t s = 0;
    while (s < b.size() - p && s < a.size() - p && b[b.size() - 1 - s] == a[a.size() - 1 - s])
        ++s;
    Change c;
    c.removed.assign(b.begin() + static_cast<std::ptrdiff_t>(p), b.end() - static_cast<std::ptrdiff_t>(s));
    c.added.assign(a.begin() + static_cast<std::ptrdiff_t>(p), a.end() - static_cast<std::ptrdiff_t>(s));
    c.removedIsLastUnended = c.removed.size() == 1 && s == 0 && p + 1 == b.size() && !HasEnding(b.back());
    return c;
}

// Only whole lines went, the others kept their bytes and order.
bool OnlyLinesRemoved(std::string_view before, std::string_view after)
{
    const auto b = Lines(before), a = Lines(after);
    std::size_t j = 0;
    for (std::size_t i = 0; i < b.size() && j < a.size(); ++i)
        if (b[i] == a[j])
            ++j;
    return j == a.size();
}

// A line ended by a lone CR that comes to stand in front of a line that is a
// lone LF (a new line put there, or the lines between them removed) would
// join it into one CRLF ending and lose the blank line. The engine keeps the
// line count there by ending that line in CRLF instead, which changes one
// ending: the byte-level line checks below cannot tell that apart from a
// changed line, so they leave files that mix lone CR and lone LF endings out
// (reads are still checked; tests/platform/ProfileLineEndingTest.cpp holds
// the exact bytes of those edits).
bool LoneCrMeetsLf(std::string_view s)
{
    bool loneCr = false, loneLf = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))
            loneCr = true;
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            loneLf = true;
    }
    return loneCr && loneLf;
}

std::string_view Name(std::string_view raw)
{
    return ProfileText::TrimBlanks(raw);
}

std::string_view ExpectedRead(std::string_view written)
{
    std::string_view v = ProfileText::TrimBlanks(written);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// A name the engine can find again once written: not empty, no NUL (a C
// caller cannot pass one), and not ending in a GBK lead byte, which would
// join the closing bracket or '=' into one double-byte character.
bool Addressable(std::string_view name)
{
    return !name.empty() && name.find('\0') == std::string_view::npos &&
           !nimla::platform::IsGbkLeadByte(static_cast<unsigned char>(name.back()));
}

void CheckSet(ProfileText& text, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string k(key), v(value);
    if (!ProfileText::CanWrite(section, k.c_str(), v.c_str()) || !Addressable(section) || !Addressable(key) ||
        value.find('\0') != std::string_view::npos)
        return;
    const std::string before = text.Bytes();
    const auto old = text.Value(section, key);
    const bool changed = text.SetValue(section, key, value);
    const std::string& after = text.Bytes();
    const bool joinable = LoneCrMeetsLf(before);
    if (!changed) {
        Check(after == before);
    } else if (!joinable) {
        const Change c = Diff(before, after);
        const std::string eol(text.LineEnding());
        if (old) {
            // The key's own line, up to its value, stays.
            Check(c.removed.size() == 1 && c.added.size() == 1);
            const std::size_t eq = c.removed[0].find('=');
            Check(eq != std::string_view::npos && c.added[0].substr(0, eq + 1) == c.removed[0].substr(0, eq + 1));
        } else {
            // New lines only; an unended last line may gain the file's ending.
            Check(c.removed.size() <= 1);
            std::size_t extra = c.added.size();
            if (c.removed.size() == 1) {
                Check(c.removedIsLastUnended);
                Check(!c.added.empty() && c.added[0] == std::string(c.removed[0]) + eol);
                extra -= 1;
            }
            Check(extra == 1 || extra == 2);
        }
    }
    const auto now = text.Value(section, key);
    Check(now.has_value() && *now == ExpectedRead(value));
}

void CheckDeleteKey(ProfileText& text, std::string_view section, std::string_view key)
{
    const std::string before = text.Bytes();
    const bool changed = text.DeleteKey(section, key);
    if (!LoneCrMeetsLf(before))
        Check(changed ? OnlyLinesRemoved(before, text.Bytes()) && text.Bytes() != before : text.Bytes() == before);
    Check(!text.Value(section, key).has_value());
}

void CheckDeleteSection(ProfileText& text, std::string_view section)
{
    const std::string before = text.Bytes();
    const bool changed = text.DeleteSection(section);
    if (!LoneCrMeetsLf(before))
        Check(changed ? OnlyLinesRemoved(before, text.Bytes()) && text.Bytes() != before : text.Bytes() == before);
    Check(!text.KeyNames(section).has_value());
    for (std::string_view name : text.SectionNames())
        Check(!ProfileText::NamesEqual(ProfileText::TrimBlanks(name), section));
}

// Copies into a sentinel-filled buffer of a random size.
void CheckCopies(const ProfileText& text, std::string_view section, std::string_view key, std::uint8_t size)
{
    std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '\x5A');
    const auto value = text.Value(section, key);
    if (value) {
        const std::uint32_t n = ProfileText::CopyValue(*value, buffer.data(), size);
        Check(size == 0 ? n == 0 : n < size && buffer[n] == '\0');
        for (std::size_t i = size; i < buffer.size(); ++i)
            Check(buffer[i] == '\x5A');
    }
    std::fill(buffer.begin(), buffer.end(), '\x5A');
    const auto names = text.SectionNames();
    const std::uint32_t n = ProfileText::CopyList(names, buffer.data(), size);
    Check(size == 0 ? n == 0 : n + 1 <= size && buffer[n] == '\0');
    for (std::size_t i = size; i < buffer.size(); ++i)
        Check(buffer[i] == '\x5A');
    if (const auto keys = text.KeyNames(section)) {
        std::fill(buffer.begin(), buffer.end(), '\x5A');
        ProfileText::CopyList(*keys, buffer.data(), size);
        for (std::size_t i = size; i < buffer.size(); ++i)
            Check(buffer[i] == '\x5A');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    nimla::fuzz::FuzzInput in(data, size);
    ProfileText text{std::string(in.Until('\x01', 1 << 16))};
    Check(text.Bytes().size() <= size);

    for (int calls = 0; calls < 16 && !in.Empty(); ++calls) {
        const std::uint8_t op = in.Byte();
        const std::string_view section = Name(in.Until('\x02', 64));
        const std::string_view key = Name(in.Until('\x02', 64));
        switch (op % 5) {
        case 0:
            CheckSet(text, section, key, in.Until('\x02', 256));
            break;
        case 1:
            CheckDeleteKey(text, section, key);
            break;
        case 2:
            CheckDeleteSection(text, section);
            break;
        case 3:
            CheckCopies(text, section, key, in.Byte());
            break;
        default:
            ProfileText::ParseInt(key);
            (void)text.LineEnding();
            break;
        }
    }
    return 0;
}
