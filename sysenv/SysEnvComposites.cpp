// Composite operations over SysENV entries. None of them trusts the library
// with more than the entry contracts say: the library writes fields without a
// size, so work buffers are sized by the input they are handed.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FixedText.h"
#include "sysenv/SysEnvBinaryRecords.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla {

namespace {

// The standard text-to-integer reading: leading blanks, optional sign, leading
// digits; 0 without digits. Out-of-range values stop at the 32-bit limits
// instead of being undefined.
std::int32_t DecimalValue(const char* text)
{
    if (text == nullptr)
        return 0;
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::intptr_t Address(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

}  // namespace

std::int32_t SysEnvLibrary::TrimBoth(char* text, char character)
{
    TrimLeft(Address(text), character);
    TrimRight(Address(text), character);
    return 1;
}

std::int32_t SysEnvLibrary::FormatShiftedDate(const char* date, std::intptr_t span, char* destination,
                                              std::size_t destinationSize)
{
    if (EntryAddress(sysenv::Entry::GetDateByTimeSpan) == nullptr || EntryAddress(sysenv::Entry::GetField2) == nullptr)
        return kMissingEntry;
    if (destination == nullptr || destinationSize == 0 || date == nullptr)
        return 0;
    platform::CopyFixedText(destination, destinationSize, date);

    // GetField2 writes a whole field: a field of the date can be as long as the
    // date itself, so each scratch buffer holds at least that much.
    const std::size_t scratchSize = std::strlen(date) + 100;
    std::string year(scratchSize, '\0'), month(scratchSize, '\0'), day(scratchSize, '\0');
    std::string* fields[] = {&year, &month, &day};
    for (std::intptr_t index = 0; index < 3; ++index) {
        if (GetField2(Address(date), Address(fields[index]->data()), index, '-') <= 0)
            return -2;
    }

    sysenv::DateRecord from{};
    from.year = DecimalValue(year.c_str());
    from.day = static_cast<std::uint8_t>(DecimalValue(day.c_str()));
    from.month = static_cast<std::uint8_t>(DecimalValue(month.c_str()));
    sysenv::DateRecord to{};
    if (GetDateByTimeSpan(Address(&from), span, Address(&to)) <= 0)
        return 0;

    std::snprintf(destination, destinationSize, "%04d-%02d-%02d", static_cast<int>(to.year),
                  static_cast<int>(to.month), static_cast<int>(to.day));
    return 1;
}

std::int32_t SysEnvLibrary::GetMainIDFromText(const char* text)
{
    if (EntryAddress(sysenv::Entry::GetMainID) == nullptr)
        return kMissingEntry;
    if (text == nullptr)
        return 0;
    return GetMainID(DecimalValue(text));
}

std::int32_t SysEnvLibrary::GetMainIDOfParam(const char* parameter, std::intptr_t second)
{
    // No text is no parameter: the library is not handed a null text.
    if (parameter == nullptr)
        return GetMainID(0);
    if (IsSubID_char(Address(parameter)) > 0)
        return GetMainID(DecimalValue(parameter));
    char identifier[512] = {};
    if (GetParamIDByName(Address(parameter), second, Address(identifier)) > 0) {
        identifier[sizeof identifier - 1] = '\0';
        return GetMainID(DecimalValue(identifier));
    }
    return GetMainID(0);
}

std::int32_t SysEnvLibrary::GetMainIDOfSubID(std::int32_t identifier, std::int32_t mainIdentifier)
{
    if (IsSubID_int(identifier) > 0 && identifier / 10000 == mainIdentifier)
        return GetMainID(identifier);
    return 0;
}

std::int32_t SysEnvLibrary::ParseResult(bool indexed, std::intptr_t first, std::intptr_t second,
                                        std::int32_t* identifier, char* text, std::size_t textSize,
                                        std::int32_t* judgement)
{
    if (first == 0)
        return 0;
    if (text == nullptr || textSize == 0)
        return -1;

    alignas(8) unsigned char buffer[sysenv::kResultBufferSize] = {};
    std::int32_t kind = 0;
    const std::int32_t result = indexed ? ParseStdHead_Result_Idx(first, second, Address(buffer), Address(&kind))
                                        : ParseStdHead_Result(first, second, Address(buffer), Address(&kind));
    if (result <= 0)
        return -2;

    std::uint16_t id = 0;
    std::uint8_t judged = 0;
    if (kind == sysenv::kShortResultKind) {
        sysenv::ShortResultRecord record;
        std::memcpy(&record, buffer, sizeof record);
        id = record.identifier;
        judged = record.judgement;
        // The text fills its field unterminated when it is ten bytes long.
        const std::size_t length = platform::FixedTextLength(record.text, sizeof record.text);
        std::snprintf(text, textSize, "%.*s", static_cast<int>(length), record.text);
    } else if (kind == sysenv::kLongResultKind) {
        sysenv::LongResultRecord record;
        std::memcpy(&record, buffer, sizeof record);
        id = record.identifier;
        judged = record.judgement;
        const std::size_t length = platform::FixedTextLength(record.text, sizeof record.text);
        std::snprintf(text, textSize, "%.*s", static_cast<int>(length), record.text);
    } else {
        return -3;
    }
    if (judgement != nullptr)
        *judgement = judged;
    if (indexed && identifier != nullptr)
        *identifier = id;
    return result;
}

std::int32_t SysEnvLibrary::ParseResultRecord(std::intptr_t first, std::intptr_t second, char* text,
                                              std::size_t textSize, std::int32_t* judgement)
{
    return ParseResult(false, first, second, nullptr, text, textSize, judgement);
}

std::int32_t SysEnvLibrary::ParseResultRecordIdx(std::intptr_t first, std::intptr_t second, std::int32_t* identifier,
                                                 char* text, std::size_t textSize, std::int32_t* judgement)
{
    return ParseResult(true, first, second, identifier, text, textSize, judgement);
}

}  // namespace nimla
