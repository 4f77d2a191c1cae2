#pragma once
#include <cstddef>
#include <cstdint>

// Records SysENV exchanges with its callers by address. Their layouts are
// SysENV's: the stand-in library includes this header as well.

namespace nimla::sysenv {

// GetDateByTimeSpan's date: year, then day, then month, with the natural
// alignment of the 32-bit year (8 bytes in all).
struct DateRecord {
    std::int32_t year;
    std::uint8_t day;
    std::uint8_t month;
};
static_assert(offsetof(DateRecord, year) == 0);
static_assert(offsetof(DateRecord, day) == 4);
static_assert(offsetof(DateRecord, month) == 5);
static_assert(sizeof(DateRecord) == 8);

#pragma pack(push, 1)
// ParseStdHead_Result(_Idx) write one of these at the start of the caller's
// 512-byte buffer and report which through the kind value. The text fills its
// field and is not terminated when it is as long as the field.
struct ShortResultRecord {  // kind 1
    std::uint16_t identifier;
    char text[10];
    std::uint8_t judgement;
};
struct LongResultRecord {  // kind 2
    std::uint16_t identifier;
    char text[100];
    std::uint8_t judgement;
};
#pragma pack(pop)
static_assert(offsetof(ShortResultRecord, text) == 2);
static_assert(offsetof(ShortResultRecord, judgement) == 12);
static_assert(sizeof(ShortResultRecord) == 13);
static_assert(offsetof(LongResultRecord, text) == 2);
static_assert(offsetof(LongResultRecord, judgement) == 102);
static_assert(sizeof(LongResultRecord) == 103);

inline constexpr std::int32_t kShortResultKind = 1;
inline constexpr std::int32_t kLongResultKind = 2;
inline constexpr std::size_t kResultBufferSize = 512;

}  // namespace nimla::sysenv
