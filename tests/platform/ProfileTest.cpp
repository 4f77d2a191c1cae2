#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Profile.h"
#include "tests/support/TestSupport.h"

using namespace std::string_view_literals;
using nimla::platform::ReadProfileInt;
using nimla::platform::ReadProfileString;
using nimla::platform::StoreProfileString;

namespace {

constexpr unsigned char kSentinel = 0xCC;
constexpr std::size_t kSlack = 32;  // sentinel bytes past the size the call is given

// A fresh directory per test, removed with everything in it.
class TempDir {
public:
    TempDir() : path_(nimla::testing_support::MakeTempDirectory("nimla-profile-")) {}
    ~TempDir() { nimla::testing_support::RemoveTree(path_); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return std::nullopt;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> DirectoryEntries(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::string Printable(std::string_view bytes)
{
    std::string s;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s;
}

// The call under test and what it must do, in the manner of the conformance
// tests of the station platform's profile API.
enum class Call { String, Int, Write };

struct Row {
    int rule;                               // row of the behaviour table
    const char* what;                       // ASCII only: shows in test output
    std::optional<std::string_view> before; // file bytes; nullopt: no file
    Call call;
    const char* section;
    const char* key;
    const char* text;     // default (String) or value (Write)
    std::int32_t intDefault;
    std::uint32_t size;   // String: buffer size given to the call
    std::uint32_t result; // String/Int: return value; Write: 1 true, 0 false
    std::string_view out; // String: bytes written, terminators included
    std::optional<std::string_view> after = std::nullopt;  // nullopt: as before
    std::optional<std::string_view> editTo = std::nullopt; // row 9: another program
    bool deleteBeforeCall = false;                         // row 9: file deleted
};

constexpr std::string_view kStation =
    "[section1]\r\n"
    "name1=val1\r\n"
    "name2 = val2 \r\n"
    "\r\n"
    "; the loss data of the last run\r\n"
    "name4=\"quoted\"\r\n"
    "[ section2 ]\r\n"
    "key=one\r\n";

constexpr std::string_view kQuotes =
    "[q]\r\n"
    "double=\"v\"\r\n"
    "single='v'\r\n"
    "lone=\"abc\r\n"
    "mixed=\"abc'\r\n"
    "empty=\"\"\r\n"
    "one=\"\r\n"
    "inner=\" a b \"\r\n";

constexpr std::string_view kInts =
    "[n]\r\n"
    "plus=+1\r\n"
    "trail=42A\r\n"
    "minus=-5\r\n"
    "letter=A42\r\n"
    "blank=\r\n"
    "spaced=\"  12\"\r\n"
    "wrap=4294967297\r\n";

// 癆 is B0 41 and 癮 is B0 61: same lead byte, second bytes that are ASCII
// 'A' and 'a'. 81 5D / 81 5B carry ']' / '[' as second bytes.
constexpr std::string_view kGbk =
    "[\xB0\x41]\r\n"
    "k=upper\r\n"
    "[\x81\x5D\x81\x5B]\r\n"
    "\xB0\x41=first\r\n"
    "\xB0\x61=second\r\n"
    "A\xB0\x41x=third\r\n";

const Row kRows[] = {
    // 1: defaults
    {1, "missing file gives the default", std::nullopt, Call::String, "s", "k", "def", 0, 16, 3, "def\0"sv},
    {1, "missing section gives the default", kStation, Call::String, "nosuch", "name1", "def", 0, 16, 3, "def\0"sv},
    {1, "missing key gives the default", kStation, Call::String, "section1", "nosuch", "def", 0, 16, 3, "def\0"sv},
    {1, "null default gives empty", kStation, Call::String, "section1", "nosuch", nullptr, 0, 16, 0, "\0"sv},
    {1, "trailing blanks of the default are cut", kStation, Call::String, "section1", "nosuch", "def  \t ", 0, 16, 3, "def\0"sv},
    {1, "leading blanks of the default stay", std::nullopt, Call::String, "s", "k", "  def", 0, 16, 5, "  def\0"sv},
    // 2: buffer size
    {2, "value cut to n-1", kStation, Call::String, "section1", "name1", "", 0, 4, 3, "val\0"sv},
    {2, "value exactly fits", kStation, Call::String, "section1", "name1", "", 0, 5, 4, "val1\0"sv},
    {2, "size 1 gives only the terminator", kStation, Call::String, "section1", "name1", "", 0, 1, 0, "\0"sv},
    {2, "size 0 writes nothing", kStation, Call::String, "section1", "name1", "", 0, 0, 0, ""sv},
    {2, "size 0 writes no default either", std::nullopt, Call::String, "s", "k", "def", 0, 0, 0, ""sv},
    {2, "default cut to n-1", std::nullopt, Call::String, "s", "k", "default", 0, 4, 3, "def\0"sv},
    // 3: case and blanks
    {3, "section and key case folded", kStation, Call::String, "SECTION1", "NaMe1", "", 0, 16, 4, "val1\0"sv},
    {3, "blanks inside the brackets trimmed", kStation, Call::String, "section2", "key", "", 0, 16, 3, "one\0"sv},
    {3, "blanks around key and value trimmed", kStation, Call::String, "section1", "name2", "", 0, 16, 4, "val2\0"sv},
    {3, "blanks in the asked name are not trimmed", kStation, Call::String, " section1", "name1", "d", 0, 16, 1, "d\0"sv},
    // 4: quotes
    {4, "double quotes removed", kQuotes, Call::String, "q", "double", "", 0, 16, 1, "v\0"sv},
    {4, "single quotes removed", kQuotes, Call::String, "q", "single", "", 0, 16, 1, "v\0"sv},
    {4, "lone quote stays", kQuotes, Call::String, "q", "lone", "", 0, 16, 4, "\"abc\0"sv},
    {4, "different quotes stay", kQuotes, Call::String, "q", "mixed", "", 0, 16, 5, "\"abc'\0"sv},
    {4, "empty quotes give empty", kQuotes, Call::String, "q", "empty", "d", 0, 16, 0, "\0"sv},
    {4, "a single quote char is not a pair", kQuotes, Call::String, "q", "one", "", 0, 16, 1, "\"\0"sv},
    {4, "blanks inside quotes stay", kQuotes, Call::String, "q", "inner", "", 0, 16, 5, " a b \0"sv},
    // 5: lines without '='
    {5, "line without equals is no key", "[s]\r\nnoequals\r\nk=\r\n"sv, Call::String, "s", "noequals", "d", 0, 16, 1, "d\0"sv},
    {5, "k= is a key with an empty value", "[s]\r\nnoequals\r\nk=\r\n"sv, Call::String, "s", "k", "d", 0, 16, 0, "\0"sv},
    {5, "comment and text lines are not listed", "[s]\r\nnoequals\r\n;c=1\r\nk=\r\n"sv, Call::String, "s", nullptr, "", 0, 16, 2, "k\0\0"sv},
    // 6: line endings
    {6, "LF endings", "[a]\nx=1\n[b]\ny=2\n"sv, Call::String, "b", "y", "", 0, 16, 1, "2\0"sv},
    {6, "CR-only endings", "[a]\rx=1\r[b]\ry=2\r"sv, Call::String, "b", "y", "", 0, 16, 1, "2\0"sv},
    {6, "mixed endings, no final one", "[a]\r\nx=1\r[b]\ny=2"sv, Call::String, "b", "y", "", 0, 16, 1, "2\0"sv},
    {6, "CR-only key names listed", "[a]\rx=1\ry=2\r"sv, Call::String, "a", nullptr, "", 0, 16, 4, "x\0y\0\0"sv},
    // 7: lists
    {7, "null key lists key names", kStation, Call::String, "section1", nullptr, "d", 0, 64, 18, "name1\0name2\0name4\0\0"sv},
    {7, "null section lists section names", kStation, Call::String, nullptr, nullptr, "d", 0, 64, 18, "section1\0section2\0\0"sv},
    {7, "key list cut ends in two zeros", kStation, Call::String, "section1", nullptr, "", 0, 10, 8, "name1\0na\0\0"sv},
    {7, "section list cut ends in two zeros", kStation, Call::String, nullptr, "k", "", 0, 12, 10, "section1\0s\0\0"sv},
    {7, "list in a buffer of 2", kStation, Call::String, "section1", nullptr, "", 0, 2, 0, "\0\0"sv},
    {7, "list in a buffer of 1", kStation, Call::String, "section1", nullptr, "", 0, 1, 0, "\0"sv},
    {7, "list of a missing section is empty", kStation, Call::String, "nosuch", nullptr, "def", 0, 16, 0, "\0\0"sv},
    {7, "list of a missing file is empty", std::nullopt, Call::String, nullptr, nullptr, "def", 0, 16, 0, "\0\0"sv},
    // 8: integers
    {8, "plus sign", kInts, Call::Int, "n", "plus", nullptr, 7, 0, 1, ""sv},
    {8, "digits then letters", kInts, Call::Int, "n", "trail", nullptr, 7, 0, 42, ""sv},
    {8, "negative wraps to unsigned", kInts, Call::Int, "n", "minus", nullptr, 7, 0, static_cast<std::uint32_t>(-5), ""sv},
    {8, "no leading digit gives 0", kInts, Call::Int, "n", "letter", nullptr, 7, 0, 0, ""sv},
    {8, "empty value gives the default", kInts, Call::Int, "n", "blank", nullptr, 7, 0, 7, ""sv},
    {8, "leading blanks skipped", kInts, Call::Int, "N", "SPACED", nullptr, 7, 0, 12, ""sv},
    {8, "overflow wraps modulo 2^32", kInts, Call::Int, "n", "wrap", nullptr, 7, 0, 1, ""sv},
    {8, "missing key gives the default", kInts, Call::Int, "n", "nosuch", nullptr, -3, 0, static_cast<std::uint32_t>(-3), ""sv},
    {8, "missing file gives the default", std::nullopt, Call::Int, "n", "plus", nullptr, 120, 0, 120, ""sv},
    // 9: nothing cached
    {9, "edit by another program is seen", kStation, Call::String, "section1", "name1", "", 0, 16, 3, "new\0"sv,
     "[section1]\nname1=new\n"sv, "[section1]\nname1=new\n"sv},
    {9, "deleted file reads as missing", kStation, Call::String, "section1", "name1", "gone", 0, 16, 4, "gone\0"sv,
     std::nullopt, std::nullopt, true},
    // 10: first duplicate wins
    {10, "first of duplicated keys", "[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\nj=4\r\n"sv, Call::String, "s", "k", "", 0, 16, 1, "1\0"sv},
    {10, "first of duplicated sections", "[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\nj=4\r\n"sv, Call::String, "S", "j", "d", 0, 16, 1, "d\0"sv},
    {10, "write changes the first duplicate", "[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n"sv, Call::Write, "s", "k", "9", 0, 0, 1, ""sv,
     "[s]\r\nk=9\r\nk=2\r\n[s]\r\nk=3\r\n"sv},
    // 11: null value deletes the key
    {11, "present key deleted", kStation, Call::Write, "section1", "NAME2", nullptr, 0, 0, 1, ""sv,
     "[section1]\r\nname1=val1\r\n\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n[ section2 ]\r\nkey=one\r\n"sv},
    {11, "absent key: true, file unchanged", kStation, Call::Write, "section1", "nosuch", nullptr, 0, 0, 1, ""sv},
    {11, "absent section: true, file unchanged", kStation, Call::Write, "nosuch", "name1", nullptr, 0, 0, 1, ""sv},
    {11, "header of the emptied section stays", "[a]\r\nk=1\r\n[b]\r\nx=2\r\n"sv, Call::Write, "a", "k", nullptr, 0, 0, 1, ""sv,
     "[a]\r\n[b]\r\nx=2\r\n"sv},
    {11, "deleting from a missing file creates none", std::nullopt, Call::Write, "s", "k", nullptr, 0, 0, 1, ""sv},
    // 12: null key deletes the section; null section fails
    {12, "section deleted with all its lines", kStation, Call::Write, "SECTION1", nullptr, nullptr, 0, 0, 1, ""sv,
     "[ section2 ]\r\nkey=one\r\n"sv},
    {12, "last section deleted", kStation, Call::Write, "section2", nullptr, "ignored", 0, 0, 1, ""sv,
     "[section1]\r\nname1=val1\r\nname2 = val2 \r\n\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n"sv},
    {12, "null section fails, no file created", std::nullopt, Call::Write, nullptr, "k", "v", 0, 0, 0, ""sv},
    {12, "null section fails, file unchanged", kStation, Call::Write, nullptr, nullptr, nullptr, 0, 0, 0, ""sv},
    {12, "absent section: true, file unchanged", kStation, Call::Write, "nosuch", nullptr, nullptr, 0, 0, 1, ""sv},
    // 13: where new lines go
    {13, "new key after the last key line", "[a]\r\nk=1\r\n\r\n; note\r\n[b]\r\n"sv, Call::Write, "a", "n", "2", 0, 0, 1, ""sv,
     "[a]\r\nk=1\r\nn=2\r\n\r\n; note\r\n[b]\r\n"sv},
    {13, "new key in a section without keys", "[a]\r\n\r\n[b]\r\nx=1\r\n"sv, Call::Write, "a", "n", "2", 0, 0, 1, ""sv,
     "[a]\r\nn=2\r\n\r\n[b]\r\nx=1\r\n"sv},
    {13, "new section at the end of the file", kStation, Call::Write, "CalibEnd", "EndFlag", "1", 0, 0, 1, ""sv,
     "[section1]\r\nname1=val1\r\nname2 = val2 \r\n\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n[ section2 ]\r\nkey=one\r\n"
     "[CalibEnd]\r\nEndFlag=1\r\n"sv},
    {13, "empty value written as key=", "[a]\r\n"sv, Call::Write, "a", "k", "", 0, 0, 1, ""sv, "[a]\r\nk=\r\n"sv},
    {13, "existing value replaced, spacing before it kept", kStation, Call::Write, "section1", "name2", "new", 0, 0, 1, ""sv,
     "[section1]\r\nname1=val1\r\nname2 = new\r\n\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n[ section2 ]\r\nkey=one\r\n"sv},
    {13, "same value: true, file unchanged", kStation, Call::Write, "section1", "name1", "val1", 0, 0, 1, ""sv},
    // 14: creating the file
    {14, "missing file created", std::nullopt, Call::Write, "CalibEnd", "EndFlag", "1", 0, 0, 1, ""sv,
     "[CalibEnd]\r\nEndFlag=1\r\n"sv},
    {14, "empty file filled", ""sv, Call::Write, "s", "k", "v", 0, 0, 1, ""sv, "[s]\r\nk=v\r\n"sv},
    // 15: untouched lines keep their bytes, new lines take the file's ending
    {15, "LF file gets LF lines", "[a]\n  x = 1 \n"sv, Call::Write, "a", "y", "2", 0, 0, 1, ""sv, "[a]\n  x = 1 \ny=2\n"sv},
    {15, "CR file gets CR lines", "[a]\rx=1\r"sv, Call::Write, "b", "y", "2", 0, 0, 1, ""sv, "[a]\rx=1\r[b]\ry=2\r"sv},
    {15, "missing final ending added before a new line", "[s]\r\nk=1"sv, Call::Write, "s", "j", "2", 0, 0, 1, ""sv,
     "[s]\r\nk=1\r\nj=2\r\n"sv},
    {15, "missing final ending added before a new section", "[s]\nk=1"sv, Call::Write, "t", "j", "2", 0, 0, 1, ""sv,
     "[s]\nk=1\n[t]\nj=2\n"sv},
    {15, "lines before the first header kept", "; station file\r\nstray=1\r\n[s]\r\nk=1\r\n"sv, Call::Write, "s", "k", "2", 0, 0, 1, ""sv,
     "; station file\r\nstray=1\r\n[s]\r\nk=2\r\n"sv},
    // 16: GBK
    {16, "second byte A is not folded (section)", kGbk, Call::String, "\xB0\x61", "k", "d", 0, 16, 1, "d\0"sv},
    {16, "second byte A matches itself (section)", kGbk, Call::String, "\xB0\x41", "K", "d", 0, 16, 5, "upper\0"sv},
    {16, "second bytes ] and [ stay inside the name", kGbk, Call::String, "\x81\x5D\x81\x5B", "\xB0\x41", "d", 0, 16, 5, "first\0"sv},
    {16, "keys differing in a second byte are two keys", kGbk, Call::String, "\x81\x5D\x81\x5B", "\xB0\x61", "d", 0, 16, 6, "second\0"sv},
    {16, "ASCII around a double-byte char still folds", kGbk, Call::String, "\x81\x5D\x81\x5B", "a\xB0\x41X", "d", 0, 16, 5, "third\0"sv},
    {16, "cut name does not match", kGbk, Call::String, "\x81", "\xB0\x41", "d", 0, 16, 1, "d\0"sv},
    {16, "section names listed whole", kGbk, Call::String, nullptr, nullptr, "", 0, 16, 8, "\xB0\x41\0\x81\x5D\x81\x5B\0\0"sv},
    {16, "write finds the double-byte section", kGbk, Call::Write, "\x81\x5D\x81\x5B", "\xB0\x61", "2nd", 0, 0, 1, ""sv,
     "[\xB0\x41]\r\nk=upper\r\n[\x81\x5D\x81\x5B]\r\n\xB0\x41=first\r\n\xB0\x61=2nd\r\nA\xB0\x41x=third\r\n"sv},
    {16, "GBK value written and kept as bytes", "[s]\r\n"sv, Call::Write, "s", "\xB0\x41", "举升器升", 0, 0, 1, ""sv,
     "[s]\r\n\xB0\x41=\xBE\xD9\xC9\xFD\xC6\xF7\xC9\xFD\r\n"sv},
    // 17: the file is replaced, not rewritten in place (checked for every write below)
    {17, "write replaces the file", "[SUPERLOSEPOWER]\r\nP1=1\r\n[other]\r\nk=1\r\n"sv, Call::Write, "SUPERLOSEPOWER", nullptr, nullptr, 0, 0, 1,
     ""sv, "[other]\r\nk=1\r\n"sv},
};

#if defined(_WIN32)
// Where the platform's own API (as checked here, under Wine in code page 936)
// gives another result than our engine. Each is a reviewed difference, kept
// here so the Windows build states it instead of failing or skipping; the
// Linux engine keeps its own result on purpose:
// - the API rewrites the whole file on every write: blank lines are dropped,
//   blanks around '=' and inside brackets go, every line ending becomes CRLF
//   and a new key goes after the section's last line, comments included. The
//   system's files keep every line they do not change, byte for byte.
// - it trims blanks around the names asked for, and only spaces (not tabs)
//   from the end of a default.
struct WindowsRow {
    const char* what;
    std::optional<std::uint32_t> result = std::nullopt;
    std::optional<std::string_view> out = std::nullopt;
    std::optional<std::string_view> after = std::nullopt;
};
const WindowsRow kOnWindows[] = {
    {"trailing blanks of the default are cut", 6, "def  \t\0"sv},
    {"blanks in the asked name are not trimmed", 4, "val1\0"sv},
    {"present key deleted", std::nullopt, std::nullopt,
     "[section1]\r\nname1=val1\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n[section2]\r\nkey=one\r\n"sv},
    {"section deleted with all its lines", std::nullopt, std::nullopt, "[section2]\r\nkey=one\r\n"sv},
    {"last section deleted", std::nullopt, std::nullopt,
     "[section1]\r\nname1=val1\r\nname2=val2\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n"sv},
    {"new key after the last key line", std::nullopt, std::nullopt, "[a]\r\nk=1\r\n; note\r\nn=2\r\n[b]\r\n"sv},
    {"new key in a section without keys", std::nullopt, std::nullopt, "[a]\r\nn=2\r\n[b]\r\nx=1\r\n"sv},
    {"new section at the end of the file", std::nullopt, std::nullopt,
     "[section1]\r\nname1=val1\r\nname2=val2\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n[section2]\r\nkey=one\r\n"
     "[CalibEnd]\r\nEndFlag=1\r\n"sv},
    {"existing value replaced, spacing before it kept", std::nullopt, std::nullopt,
     "[section1]\r\nname1=val1\r\nname2=new\r\n; the loss data of the last run\r\nname4=\"quoted\"\r\n[section2]\r\nkey=one\r\n"sv},
    {"LF file gets LF lines", std::nullopt, std::nullopt, "[a]\r\nx=1\r\ny=2\r\n"sv},
    {"CR file gets CR lines", std::nullopt, std::nullopt, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"sv},
    {"missing final ending added before a new section", std::nullopt, std::nullopt, "[s]\r\nk=1\r\n[t]\r\nj=2\r\n"sv},
};

Row AsOnThisPlatform(Row r)
{
    for (const WindowsRow& w : kOnWindows) {
        if (std::string_view(w.what) != r.what)
            continue;
        if (w.result)
            r.result = *w.result;
        if (w.out)
            r.out = *w.out;
        if (w.after)
            r.after = *w.after;
    }
    return r;
}
#else
Row AsOnThisPlatform(Row r) { return r; }
#endif

void PrintTo(const Row& r, std::ostream* os)
{
    *os << "row " << r.rule << ": " << r.what;
}

class ProfileTable : public testing::TestWithParam<Row> {};

TEST_P(ProfileTable, BehavesAsTheStationApi)
{
    const Row r = AsOnThisPlatform(GetParam());
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string file = dir.File("station.ini");
    if (r.before) {
        WriteBytes(file, *r.before);
#if !defined(_WIN32)
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
#endif
    }

#if !defined(_WIN32)
    // A handle on the old file: after a write that changes the file it must
    // still read the old bytes, which proves the new file was renamed into
    // place rather than written over the old one. (On Windows the platform's
    // own API writes the file, its way.)
    const int oldFd = r.before ? ::open(file.c_str(), O_RDONLY) : -1;
#endif

    if (r.editTo || r.deleteBeforeCall) {
        char warm[64];
        ReadProfileString(r.section, r.key, "", warm, sizeof warm, file.c_str());
        if (r.deleteBeforeCall)
            ASSERT_TRUE(std::filesystem::remove(file));
        else
            WriteBytes(file, *r.editTo);
    }

    std::vector<unsigned char> buf(r.size + kSlack, kSentinel);
    switch (r.call) {
    case Call::String: {
        const std::uint32_t got =
            ReadProfileString(r.section, r.key, r.text, reinterpret_cast<char*>(buf.data()), r.size, file.c_str());
        EXPECT_EQ(got, r.result);
        const std::string_view written(reinterpret_cast<const char*>(buf.data()), r.out.size());
        EXPECT_EQ(Printable(written), Printable(r.out));
        for (std::size_t i = r.out.size(); i < buf.size(); ++i)
            ASSERT_EQ(buf[i], kSentinel) << "byte " << i << " written past the result";
        break;
    }
    case Call::Int:
        EXPECT_EQ(ReadProfileInt(r.section, r.key, r.intDefault, file.c_str()), r.result);
        break;
    case Call::Write:
        EXPECT_EQ(StoreProfileString(r.section, r.key, r.text, file.c_str()), r.result != 0);
        break;
    }

    std::optional<std::string_view> expected = r.after ? r.after : r.before;
    if (r.deleteBeforeCall)
        expected = std::nullopt;
    const std::optional<std::string> now = ReadBytes(file);
    ASSERT_EQ(now.has_value(), expected.has_value()) << "file existence";
    if (now) {
        EXPECT_EQ(Printable(*now), Printable(*expected));
#if !defined(_WIN32)
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        if (r.before) {
            EXPECT_EQ(st.st_mode & 07777, 0640u) << "permission bits kept";
        }
#endif
    }
    EXPECT_EQ(DirectoryEntries(dir.Path()).size(), now ? 1u : 0u) << "no temporary file left behind";

#if !defined(_WIN32)
    if (oldFd >= 0) {
        if (r.call == Call::Write && r.after && r.editTo == std::nullopt) {
            std::string old(r.before->size() + 16, '\0');
            const ssize_t n = ::pread(oldFd, old.data(), old.size(), 0);
            ASSERT_GE(n, 0);
            old.resize(static_cast<std::size_t>(n));
            EXPECT_EQ(Printable(old), Printable(*r.before)) << "old file changed in place";
        }
        ::close(oldFd);
    }
#endif
}

std::string RowName(const testing::TestParamInfo<Row>& info)
{
    std::string name = "Row" + std::to_string(info.param.rule) + "_" + std::to_string(info.index) + "_";
    for (const char* p = info.param.what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Profile, ProfileTable, testing::ValuesIn(kRows), RowName);

// Reads into a sentinel-filled buffer; returns the result and checks that
// nothing past the terminator was touched.
struct Read {
    std::uint32_t result;
    std::string text;
};
Read ReadChecked(const char* section, const char* key, const char* def, std::uint32_t size, const std::string& file)
{
    std::vector<unsigned char> buf(size + kSlack, kSentinel);
    Read r;
    r.result = ReadProfileString(section, key, def, reinterpret_cast<char*>(buf.data()), size, file.c_str());
    if (size == 0) {
        for (std::size_t i = 0; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], kSentinel) << "byte " << i << " written into a zero-size buffer";
        return r;
    }
    r.text.assign(reinterpret_cast<const char*>(buf.data()), r.result);
    EXPECT_EQ(buf[r.result], 0) << "terminator";
    for (std::size_t i = r.result + 1; i < buf.size(); ++i)
        EXPECT_EQ(buf[i], kSentinel) << "byte " << i << " written past the terminator";
    return r;
}

TEST(ProfileBadInput, UnwritableTargetsFailAndChangeNothing)
{
    TempDir dir;
    const std::string content = "[s]\r\nk=old\r\n";
    const std::string readOnly = dir.File("readonly.ini");
    WriteBytes(readOnly, content);
    ASSERT_TRUE(nimla::testing_support::SetReadOnly(readOnly, true));

    const std::string lockedDir = dir.File("locked");
    ASSERT_TRUE(std::filesystem::create_directory(lockedDir));
    const std::string inLocked = lockedDir + "/calib.ini";
    WriteBytes(inLocked, content);
#if !defined(_WIN32)
    // Windows has no read-only directories (the attribute does not stop
    // anyone creating or replacing files in them).
    ASSERT_EQ(::chmod(lockedDir.c_str(), 0555), 0);
#endif

    const std::string plain = dir.File("plain.txt");
    WriteBytes(plain, "not a directory");

    struct Case {
        const char* what;
        std::string file;
        const char* key;
        const char* value;
    } cases[] = {
        {"read-only file, set", readOnly, "k", "new"},
        {"read-only file, new key", readOnly, "j", "1"},
        {"read-only file, delete key", readOnly, "k", nullptr},
        {"read-only file, delete section", readOnly, nullptr, nullptr},
#if !defined(_WIN32)
        {"read-only directory, existing file", inLocked, "k", "new"},
        {"read-only directory, new file", lockedDir + "/CalibEnd.flg", "k", "1"},
#endif
        {"missing directory", dir.File("nosuch/CalibEnd.flg"), "k", "1"},
        {"parent is a regular file", plain + "/calib.ini", "k", "1"},
        {"parent is a regular file, delete", plain + "/calib.ini", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(StoreProfileString("s", c.key, c.value, c.file.c_str()));
        // Reading still works and still sees the old value (or the default).
        const Read r = ReadChecked("s", "k", "def", 16, c.file);
        EXPECT_TRUE(r.text == "old" || r.text == "def") << r.text;
    }
    EXPECT_EQ(ReadBytes(readOnly), content);
    EXPECT_EQ(ReadBytes(inLocked), content);
    EXPECT_EQ(ReadBytes(plain), "not a directory");
    EXPECT_EQ(DirectoryEntries(lockedDir).size(), 1u);
    EXPECT_FALSE(ReadBytes(dir.File("nosuch/CalibEnd.flg")).has_value());
    EXPECT_FALSE(std::filesystem::exists(dir.File("nosuch"))) << "no directory created";
    // Only the files the cases were meant to touch, nothing else appeared.
    EXPECT_EQ(DirectoryEntries(dir.Path()).size(), 3u);
}

TEST(ProfileBadInput, StructureBreakingNamesAndValuesAreRefused)
{
    TempDir dir;
    const std::string file = dir.File("calib.ini");
    const std::string content = "[s]\r\nk=1\r\n";
    WriteBytes(file, content);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"s", "k", "1\r\n[SUPERLOSEPOWER]"},
        {"s", "k", "1\rk2=2"},
        {"s", "k\nj", "1"},
        {"s\r\nk", "k", "1"},
        {"s]x", "k", "1"},
        {"s", "a=b", "1"},
        {"s", "[t]", "1"},
        {"s", " ;c", "1"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(Printable(std::string(c.section) + "|" + c.key + "|" + c.value));
        EXPECT_FALSE(StoreProfileString(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(ReadBytes(file), content);
    }
    // ']' as the second byte of a double-byte character is part of the name.
    EXPECT_TRUE(StoreProfileString("\x81\x5D", "k", "2", file.c_str()));
    EXPECT_EQ(ReadBytes(file), content + "[\x81\x5D]\r\nk=2\r\n");
}

TEST(ProfileBadInput, OddBuffersAndFilesNeverCrashOrOverRead)
{
    TempDir dir;
    // A NUL byte is an ordinary byte of its line: the engine keeps it, and a
    // value holding one comes back up to the NUL.
    const std::string withNul("[s]\r\nk=a\0b\r\nj=2\r\n[t\0u]\r\nx=1\r\n", 30);
    // Not "nul.ini": on Windows that names the null device.
    const std::string nulFile = dir.File("withnul.ini");
    WriteBytes(nulFile, withNul);
#if defined(_WIN32)
    // The platform's API reads a header's name only up to a NUL, and writes
    // every line only up to its NUL: the system refuses to write such a file,
    // which keeps every byte.
    {
        const Read r = ReadChecked("s", "k", "d", 16, nulFile);
        EXPECT_EQ(r.result, 1u);
        EXPECT_EQ(r.text, "a");
        EXPECT_EQ(ReadChecked("s", "j", "d", 16, nulFile).text, "2");
        EXPECT_EQ(ReadChecked("t", "x", "d", 16, nulFile).text, "1");
        EXPECT_FALSE(StoreProfileString("s", "j", "3", nulFile.c_str()));
        EXPECT_EQ(ReadBytes(nulFile), withNul);
    }
#else
    {
        const Read r = ReadChecked("s", "k", "d", 16, nulFile);
        EXPECT_EQ(r.result, 1u);
        EXPECT_EQ(r.text, "a");
        EXPECT_EQ(ReadChecked("s", "j", "d", 16, nulFile).text, "2");
        EXPECT_EQ(ReadChecked("t", "x", "d", 16, nulFile).text, "d") << "a NUL inside a name is not its end";
        const Read names = ReadChecked(nullptr, nullptr, "", 16, nulFile);
        EXPECT_EQ(names.text, std::string("s\0t\0", 4));
        ASSERT_TRUE(StoreProfileString("s", "j", "3", nulFile.c_str()));
        std::string expected = withNul;
        expected.replace(expected.find("j=2"), 3, "j=3");
        EXPECT_EQ(ReadBytes(nulFile), expected);
    }
#endif

    // Invalid GBK: a lead byte without a valid second byte stands alone, so
    // the delimiter after it still counts; 0xFF leads nothing.
    const std::string badGbk = dir.File("badgbk.ini");
    WriteBytes(badGbk, "[s]\r\nk\x81=v\r\n[\xFF]\r\nx=1\r\n[u\x81]\r\ny=1\r\n[t]\r\nz=\xFE");
#if defined(_WIN32)
    // The platform's API reads through Unicode: a lead byte without its second
    // byte takes the '=' after it into one unknown character, and a lone lead
    // byte comes back as '?'.
    EXPECT_EQ(ReadChecked("s", "k\x81", "d", 16, badGbk).text, "d");
    EXPECT_EQ(ReadChecked("\xFF", "x", "d", 16, badGbk).text, "1");
    EXPECT_EQ(ReadChecked("t", "z", "d", 16, badGbk).text, "?");
#else
    EXPECT_EQ(ReadChecked("s", "k\x81", "d", 16, badGbk).text, "v");
    EXPECT_EQ(ReadChecked("\xFF", "x", "d", 16, badGbk).text, "1");
    EXPECT_EQ(ReadChecked("t", "z", "d", 16, badGbk).text, "\xFE");
#endif
    // 81 5D is one character: "[u\x81]" has no closing bracket, is no header,
    // and its line is kept as it is when the section before it is changed.
    EXPECT_EQ(ReadChecked("u\x81", "y", "d", 16, badGbk).text, "d");
    EXPECT_EQ(ReadChecked("\xFF", "y", "d", 16, badGbk).text, "1");

    // A 100 KiB line.
    const std::string longValue(100 * 1024, 'L');
    const std::string longFile = dir.File("long.ini");
    const std::string longContent = "[s]\r\nlong=" + longValue + "\r\nk=1\r\n";
    WriteBytes(longFile, longContent);
    {
        const Read cut = ReadChecked("s", "long", "", 256, longFile);
        EXPECT_EQ(cut.result, 255u);
        EXPECT_EQ(cut.text, longValue.substr(0, 255));
        const Read whole = ReadChecked("s", "long", "", static_cast<std::uint32_t>(longValue.size() + 1), longFile);
        EXPECT_EQ(whole.result, longValue.size());
        ASSERT_TRUE(StoreProfileString("s", "k", "2", longFile.c_str()));
        EXPECT_EQ(ReadBytes(longFile), "[s]\r\nlong=" + longValue + "\r\nk=2\r\n");
#if defined(_WIN32)
        // The platform's API stores no value of 32767 bytes or more: refused.
        EXPECT_FALSE(StoreProfileString("s", "k", longValue.c_str(), longFile.c_str()));
        EXPECT_EQ(ReadBytes(longFile), "[s]\r\nlong=" + longValue + "\r\nk=2\r\n");
        const std::string longest(32766, 'M');
        ASSERT_TRUE(StoreProfileString("s", "k", longest.c_str(), longFile.c_str()));
        EXPECT_EQ(ReadChecked("s", "k", "", static_cast<std::uint32_t>(longest.size() + 1), longFile).text, longest);
#else
        ASSERT_TRUE(StoreProfileString("s", "k", longValue.c_str(), longFile.c_str()));
        EXPECT_EQ(ReadChecked("s", "k", "", static_cast<std::uint32_t>(longValue.size() + 1), longFile).text, longValue);
#endif
    }

    // No buffer at all, a size 0 with a valid buffer, a directory as the file.
    EXPECT_EQ(ReadProfileString("s", "k", "def", nullptr, 16, longFile.c_str()), 0u);
    EXPECT_EQ(ReadChecked("s", "k", "def", 0, longFile).result, 0u);
    EXPECT_EQ(ReadChecked(nullptr, nullptr, "def", 0, longFile).result, 0u);
    EXPECT_EQ(ReadChecked("s", "k", "def", 16, dir.Path()).text, "def");
    EXPECT_FALSE(StoreProfileString("s", "k", "1", dir.Path().c_str()));
    EXPECT_EQ(ReadChecked("s", "k", "def", 16, "").text, "def");
    EXPECT_EQ(ReadProfileInt("s", "k", 9, nullptr), 9u);
    EXPECT_FALSE(StoreProfileString("s", "k", "1", nullptr));
}

#if !defined(_WIN32)
// Symbolic links and fork are Linux matters; on Windows the platform's own
// API writes the file.
TEST(ProfileBadInput, WriteThroughSymbolicLinkChangesTheTarget)
{
    TempDir dir;
    const std::string target = dir.File("real.ini");
    const std::string link = dir.File("link.ini");
    WriteBytes(target, "[s]\nk=1\n");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(StoreProfileString("s", "k", "2", link.c_str()));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(ReadBytes(target), "[s]\nk=2\n");
}

// A writer killed at a random moment, again and again: the file on disk must
// always be the whole old or the whole new version.
TEST(ProfileAtomicity, KilledWriterLeavesOldOrNewFile)
{
    TempDir dir;
    const std::string file = dir.File("CalibResult.ini");
    std::string base = "[SUPERLOSEPOWER]\r\n";
    for (int i = 0; i < 2000; ++i)
        base += "P" + std::to_string(i) + "=" + std::string(100, static_cast<char>('a' + i % 26)) + "\r\n";
    const std::string versionA = base + "[state]\r\nv=A\r\n";
    const std::string versionB = base + "[state]\r\nv=B\r\n";
    WriteBytes(file, versionA);

    // Each round kills a writer at a random moment once it is surely writing
    // (it reports its first whole write through a pipe: on a loaded machine a
    // fresh child may not have run at all yet). A writer killed inside a write
    // leaves its temporary file behind, and the next round's first write
    // removes it: never more than one is seen. Rounds go on until a few kills
    // have landed inside a write, or the rounds would prove nothing.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    constexpr std::size_t kWantedHits = 2;
    constexpr int kMostRounds = 2000;
    std::size_t hits = 0;
    int round = 0;
    for (; round < kMostRounds && hits < kWantedHits; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (unsigned i = 0;; ++i) {
                if (!StoreProfileString("state", "v", (i % 2) ? "A" : "B", file.c_str()))
                    ::_exit(3);
                if (i == 0 && (::write(ready[1], "w", 1) != 1 || ::close(ready[1]) != 0))
                    ::_exit(4);
            }
        }
        ::close(ready[1]);
        char mark = 0;
        const ssize_t got = ::read(ready[0], &mark, 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "writer failed before its first write, round " << round;
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed before it was killed, round " << round;
        const std::optional<std::string> now = ReadBytes(file);
        ASSERT_TRUE(now.has_value()) << "round " << round;
        ASSERT_TRUE(*now == versionA || *now == versionB)
            << "round " << round << ": a cut or mixed file of " << now->size() << " bytes";
        const std::size_t left = DirectoryEntries(dir.Path()).size() - 1;
        ASSERT_LE(left, 1u) << "round " << round << ": an earlier writer's temporary file was kept";
        hits += left;
    }
    std::printf("%zu of %d kills landed inside a write\n", hits, round);
    EXPECT_GE(hits, kWantedHits);
    ASSERT_TRUE(StoreProfileString("state", "v", "C", file.c_str()));
    EXPECT_EQ(DirectoryEntries(dir.Path()), std::vector<std::string>{"CalibResult.ini"});
}

// Only this engine's own temporary names of this file count as left over.
TEST(ProfileAtomicity, NextWriteRemovesOnlyTheFilesTemporaries)
{
    TempDir dir;
    const std::string file = dir.File("calib.ini");
    WriteBytes(file, "[s]\nk=1\n");
    const std::vector<std::string> kept = {".calib.ini.notes", ".calib.ini.12.tmp.bak", ".other.ini.7.0.tmp",
                                           "calib.ini.3.0.tmp", ".calib.ini.x.0.tmp"};
    for (const std::string& name : kept)
        WriteBytes(dir.File(name), "keep");
    WriteBytes(dir.File(".calib.ini.4242.17.tmp"), "[s]\nk=half");
    ASSERT_TRUE(StoreProfileString("s", "k", "2", file.c_str()));
    std::vector<std::string> entries = DirectoryEntries(dir.Path());
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> expected = kept;
    expected.push_back("calib.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
}

// Two programs of the station edit one file at once, each its own keys: no
// edit may be lost between one writer's read and the other's rename.
TEST(ProfileConcurrency, TwoWritersInterleavedLoseNoEdit)
{
    TempDir dir;
    const std::string file = dir.File("CalibResult.ini");
    WriteBytes(file, "[SUPERLOSEPOWER]\r\nP0=1\r\n");
    constexpr int kEditsEach = 500;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            ::close(go[1]);
            char start = 0;
            if (::read(go[0], &start, 1) != 0)
                ::_exit(5);
            const std::string prefix = w == 0 ? "a" : "b";
            for (int i = 0; i < kEditsEach; ++i)
                if (!StoreProfileString("edits", (prefix + std::to_string(i)).c_str(), std::to_string(i).c_str(),
                                        file.c_str()))
                    ::_exit(3);
            ::_exit(0);
        }
    }
    ::close(go[0]);
    ::close(go[1]);  // both start at once
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    int lost = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < kEditsEach; ++i) {
            char out[16] = {};
            ReadProfileString("edits", (std::string(prefix) + std::to_string(i)).c_str(), "lost", out, sizeof out,
                              file.c_str());
            lost += std::string(out) != std::to_string(i);
        }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ReadProfileInt("SUPERLOSEPOWER", "P0", 0, file.c_str()), 1u);
    EXPECT_EQ(DirectoryEntries(dir.Path()).size(), 1u);
}

// A FIFO in a profile file's place: reading gives the default and writing
// fails at once; neither waits for a writer on the FIFO's other end.
TEST(ProfileBadInput, FifoInTheFilesPlaceNeverBlocks)
{
    TempDir dir;
    const std::string fifo = dir.File("loginset.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(1);  // the whole child within a second, or it dies of SIGALRM
        char out[16] = {};
        ReadProfileString("DLGFONT", "FONTSIZE", "120", out, sizeof out, fifo.c_str());
        const bool readDefault = std::string(out) == "120";
        const bool intDefault = ReadProfileInt("DLGFONT", "FONTSIZE", 7, fifo.c_str()) == 7u;
        const bool refused = !StoreProfileString("SUPERLOSEPOWER", nullptr, nullptr, fifo.c_str()) &&
                             !StoreProfileString("CalibEnd", "EndFlag", "1", fifo.c_str());
        ::_exit(readDefault && intDefault && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "blocked on the FIFO";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

}  // namespace
