// The stand-in SysENV.dll: all 176 names of the station's system environment
// library, generated from the one list. The entries the manager and the
// binding's composites use have the meanings README.md gives; every other
// entry returns 0 (0.0) and touches nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "contracts/SysEnvRecord.h"
#include "platform/FixedText.h"
#include "platform/Gbk.h"
#include "station/sysenv/CalendarDate.h"
#include "station/sysenv/GbkText.h"
#include "station/sysenv/StandInExport.h"
#include "station/sysenv/StationFile.h"
#include "sysenv/SysEnvBinaryRecords.h"
#include "sysenv/SysEnvNames.h"

namespace nimla::standin {
namespace {

using sysenv::Entry;
using sysenv::Position;
using sysenv::V;

// Makes each entry's position a type of its own, so overload resolution picks the entry's
// Implementation at compile time.
template <std::size_t P>
using Tag = std::integral_constant<std::size_t, P>;
#define NIMLA_STANDIN_TAG(name) Tag<Position(Entry::name)>

// What an entry without a meaning of its own returns.
struct Harmless {
    operator std::int32_t() const { return 0; }
    operator float() const { return 0.0f; }
    operator const char*() const { return ""; }
};

// The fallback for entries without an overload of their own. An overload below wins only if its
// parameter types match the listed ones exactly: where an argument would need a conversion, this
// template is the better match and the entry silently returns 0.
template <std::size_t P, typename... Args>
Harmless Implementation(Tag<P>, Args...)
{
    return {};
}

constexpr std::size_t kVersionLimit = 255;

// Reads the file afresh on each call, so an edited station file counts from the next entry call
// on. If reading fails, the result is empty and lookups in it find nothing.
StationFile ReadStation(bool* found = nullptr)
{
    StationFile station;
    const bool ok = station.Read(StationFile::DefaultPath());
    if (found != nullptr)
        *found = ok;
    return station;
}

// Callers pass GBK keys while the file holds UTF-8, so the key is converted before the search. The
// result points into station, which must outlive it.
const std::string* FindGbkKey(const StationFile& station, const char* section, const char* gbkKey)
{
    return station.Find(section, platform::GbkToUtf8(gbkKey));
}

// Reads leading digits only: "12ab" gives 12, and text without digits gives 0.
long long DecimalValue(const char* text) { return text == nullptr ? 0 : std::strtoll(text, nullptr, 10); }

// A sub identifier is a main identifier times 10000 plus a non-zero remainder: 30012 is one, 30000
// and 9999 are not.
bool IsSubIdentifier(long long value) { return value >= 10001 && value % 10000 != 0; }

// Zeroes the whole record before filling it, so fields whose keys are absent stay empty. The
// result tells whether the station file could be read, not whether any key was found.
std::int32_t Implementation(NIMLA_STANDIN_TAG(GetSysEnv), void* address)
{
    if (address == nullptr)
        return 0;
    auto* record = static_cast<SysEnvRecord*>(address);
    std::memset(record, 0, kSysEnvRecordSize);
    bool found = false;
    const StationFile station = ReadStation(&found);
// Expands to one lookup per record field, with the field's own name as the key. The cut leaves one
// byte of the entry for the terminator and does not split a double-byte character.
#define NIMLA_STANDIN_FILL(name, k)                                                              \
    if (const std::string* value = station.Find("SysEnv", #name)) {                               \
        const std::string text = CutToCharacters(platform::Utf8ToGbk(*value), kSysEnvEntryWidth - 1); \
        platform::CopyFixedText(record->name, text.c_str());                                      \
    }
    NIMLA_SYSENV_RECORD_FIELDS(NIMLA_STANDIN_FILL)
#undef NIMLA_STANDIN_FILL
    return found ? 1 : 0;
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(GetSysEnvStrSize))
{
    return static_cast<std::int32_t>(kSysEnvRecordSize);
}

// Passes on CopyField's 1, 0 or -1. For "a,b,c" and index 1 the destination becomes "b"; it must
// have room for the whole field, as no size is handed over.
std::int32_t Implementation(NIMLA_STANDIN_TAG(GetField), const char* source, char* destination, std::int32_t index)
{
    return CopyField(source, ',', index, destination);
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(GetField2), V source, V destination, V index, char separator)
{
    return CopyField(reinterpret_cast<const char*>(source), separator, index, reinterpret_cast<char*>(destination));
}

// Looks for the path exactly as given first, then for the file name alone, so an entry for a full
// path takes precedence over one for the bare name.
std::int32_t Implementation(NIMLA_STANDIN_TAG(GetVers), const char* path, char* destination)
{
    if (path == nullptr || destination == nullptr)
        return 0;
    const StationFile station = ReadStation();
    const std::string* version = FindGbkKey(station, "Versions", path);
    if (version == nullptr) {
        const char* name = path;
        // Steps by whole characters, because the second byte of a GBK character can equal a
        // backslash and would otherwise cut the name in the middle. For "C:\bin\a.dll" name ends
        // up at "a.dll".
        for (const char* p = path; *p != '\0'; p += CharacterLength(p))
            if (*p == '/' || *p == '\\')
                name = p + 1;
        version = FindGbkKey(station, "Versions", name);
    }
    if (version == nullptr)
        return 0;
    const std::string text = CutToCharacters(platform::Utf8ToGbk(*version), kVersionLimit);
    // The size passed is 256, the 255 bytes of text allowed plus the terminator; the caller's
    // buffer has to hold that.
    platform::CopyFixedText(destination, kVersionLimit + 1, text.c_str());
    return 1;
}

const char* Implementation(NIMLA_STANDIN_TAG(GetLangueString), const char* key)
{
    if (key == nullptr)
        return "";
    // Valid until the next call, as the library's texts are.
    static std::string text;
    const StationFile station = ReadStation();
    const std::string* display = FindGbkKey(station, "Texts", key);
    // An unknown key is its own display text: the caller gets its own pointer back, and the static
    // text stays as it was.
    if (display == nullptr)
        return key;
    text = platform::Utf8ToGbk(*display);
    return text.c_str();
}

// Returns 1 for any text, whether or not a character was removed.
std::int32_t Implementation(NIMLA_STANDIN_TAG(TrimLeft), V text, char c)
{
    if (text == 0)
        return 0;
    TrimLeading(reinterpret_cast<char*>(text), c);
    return 1;
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(TrimRight), V text, char c)
{
    if (text == 0)
        return 0;
    TrimTrailing(reinterpret_cast<char*>(text), c);
    return 1;
}

// Works on local copies, so from and to may be the same record and need no particular alignment.
// When ShiftDate refuses, the destination is left untouched.
std::int32_t Implementation(NIMLA_STANDIN_TAG(GetDateByTimeSpan), V from, V days, V to)
{
    if (from == 0 || to == 0)
        return 0;
    sysenv::DateRecord in{}, out{};
    std::memcpy(&in, reinterpret_cast<const void*>(from), sizeof in);
    if (!ShiftDate(in, days, out))
        return 0;
    std::memcpy(reinterpret_cast<void*>(to), &out, sizeof out);
    return 1;
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(IsSubID_int), V value)
{
    return IsSubIdentifier(value) ? 1 : 0;
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(IsSubID_char), V address)
{
    const char* text = reinterpret_cast<const char*>(address);
    // Ten digits at most keep the value within 9999999999, which long long holds. Signs and blanks
    // are refused by the loop below, so "+30012" gives 0.
    if (text == nullptr || text[0] == '\0' || std::strlen(text) > 10)
        return 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p < '0' || *p > '9')
            return 0;
    return IsSubIdentifier(DecimalValue(text)) ? 1 : 0;
}

// 30012 gives 3. A value that is not a sub identifier comes back unchanged, so 7 stays 7.
std::int32_t Implementation(NIMLA_STANDIN_TAG(GetMainID), V value)
{
    return static_cast<std::int32_t>(IsSubIdentifier(value) ? value / 10000 : value);
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(GetParamIDByName), V name, V, V destination)
{
    if (name == 0 || destination == 0)
        return 0;
    const StationFile station = ReadStation();
    const std::string* identifier = FindGbkKey(station, "Parameters", reinterpret_cast<const char*>(name));
    if (identifier == nullptr)
        return 0;
    // Twelve bytes fit the longest 32-bit value, "-2147483648", with its terminator. The number is
    // printed anew, so leading zeros or trailing text in the file do not reach the caller.
    std::snprintf(reinterpret_cast<char*>(destination), 12, "%d",
                  static_cast<int>(static_cast<std::int32_t>(DecimalValue(identifier->c_str()))));
    return 1;
}

// Builds the record locally and copies exactly its size, 13 or 103 bytes, leaving the rest of the
// caller's buffer alone. The casts keep the low 16 bits of the identifier and the low 8 of the
// judgement.
template <typename Record>
void WriteResult(void* buffer, const char* id, const char* text, const char* judgement)
{
    Record record{};
    record.identifier = static_cast<std::uint16_t>(DecimalValue(id));
    // Zero-padded, unterminated when the text fills the field.
    std::memcpy(record.text, text, platform::FixedTextLength(text, sizeof record.text));
    record.judgement = static_cast<std::uint8_t>(DecimalValue(judgement));
    std::memcpy(buffer, &record, sizeof record);
}

// Picks one item of a ';' list and splits it at commas into kind, identifier, text and judgement.
// With "1,7,OK,1;2,8,NG,0" and index 1, the item is "2,8,NG,0": kind becomes 2, a long record with
// identifier 8, text "NG" and judgement 0 is written, and the result is 2.
std::int32_t ParseResult(V list, V index, V buffer, V kind)
{
    if (list == 0 || buffer == 0 || kind == 0)
        return -1;
    const char* text = reinterpret_cast<const char*>(list);
    // CopyField writes without a limit, but an item cannot be longer than its list, so the list's
    // length plus a terminator is enough. The field buffers are sized from the item in the same
    // way.
    std::string item(std::strlen(text) + 1, '\0');
    if (CopyField(text, ';', index, item.data()) <= 0)
        return 0;
    std::string fields[4];
    for (int i = 0; i < 4; ++i) {
        fields[i].assign(item.size(), '\0');
        // The result is not checked: a field the item lacks stays empty and then reads as 0 or as
        // no text.
        CopyField(item.c_str(), ',', i, fields[i].data());
    }
    const std::int32_t recordKind = static_cast<std::int32_t>(DecimalValue(fields[0].c_str()));
    // The kind is reported even when it is neither 1 nor 2; no record is written in that case.
    std::memcpy(reinterpret_cast<void*>(kind), &recordKind, sizeof recordKind);
    void* out = reinterpret_cast<void*>(buffer);
    if (recordKind == sysenv::kShortResultKind)
        WriteResult<sysenv::ShortResultRecord>(out, fields[1].c_str(), fields[2].c_str(), fields[3].c_str());
    else if (recordKind == sysenv::kLongResultKind)
        WriteResult<sysenv::LongResultRecord>(out, fields[1].c_str(), fields[2].c_str(), fields[3].c_str());
    // One more than the index, so that success on item 0 differs from the 0 that means no such
    // item.
    return static_cast<std::int32_t>(index + 1);
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(ParseStdHead_Result), V list, V index, V buffer, V kind)
{
    return ParseResult(list, index, buffer, kind);
}

std::int32_t Implementation(NIMLA_STANDIN_TAG(ParseStdHead_Result_Idx), V list, V index, V buffer, V kind)
{
    return ParseResult(list, index, buffer, kind);
}

}  // namespace
}  // namespace nimla::standin

// Defines the exported function of one entry, which forwards its arguments behind the entry's tag.
// __VA_OPT__ drops the comma after the tag for entries without parameters, and a Harmless result
// converts to the declared return type here.
#define NIMLA_STANDIN_DEFINE(name, argc, result, ...)                                              \
    NIMLA_STANDIN_EXPORT NIMLA_SYSENV_T(result) NIMLA_SYSENV_CDECL name(NIMLA_SYSENV_PARAMS(argc, __VA_ARGS__)) \
    {                                                                                                \
        return nimla::standin::Implementation(                                                      \
            nimla::standin::Tag<nimla::sysenv::Position(nimla::sysenv::Entry::name)>{}               \
                __VA_OPT__(, ) NIMLA_SYSENV_ARGS(argc));                                             \
    }

NIMLA_SYSENV_NAMES(NIMLA_STANDIN_DEFINE)
