/*
 * Converts a StationMessage to and from its fixed-size frame. Encoder and decoder share the
 * offsets, the little-endian helpers and the IsFramable rule, so a change to a field's place or
 * width has to be made in both.
 */
#include "app/StationMessage.h"

#include <cstring>

namespace nimla {

namespace {

constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kKindAt = 6;
constexpr std::size_t kMessageAt = 8;
constexpr std::size_t kReservedAt = 12;
constexpr std::size_t kWParamAt = 16;
constexpr std::size_t kLParamAt = 24;

// Byte by byte, so the frame reads the same on any host byte order.
void PutLE(unsigned char* p, std::uint64_t v, std::size_t n)
{
    // For v = 0x46E and n = 4 the bytes become 6E 04 00 00.
    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint64_t GetLE(const unsigned char* p, std::size_t n)
{
    std::uint64_t v = 0;
    // The cast widens the byte before the shift; as an int it could not be shifted by 32 or more.
    for (std::size_t i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

bool IsFramable(const StationMessage& msg)
{
    switch (msg.kind) {
    case StationMessageKind::Activate:
        return msg.message == 0 && msg.wParam == 0 && msg.lParam == 0;
    case StationMessageKind::WindowMessage:
        return true;
    }
    // Reached only when kind holds a number that names no enumerator, which a cast can produce.
    return false;
}

}  // namespace

bool EncodeStationMessage(const StationMessage& msg, unsigned char* out)
{
    if (out == nullptr || !IsFramable(msg))
        return false;
    std::memcpy(out, kStationFrameMagic, sizeof kStationFrameMagic);
    PutLE(out + kVersionAt, kStationFrameVersion, 2);
    PutLE(out + kKindAt, static_cast<std::uint16_t>(msg.kind), 2);
    PutLE(out + kMessageAt, msg.message, 4);
    PutLE(out + kReservedAt, 0, 4);
    PutLE(out + kWParamAt, static_cast<std::uint64_t>(msg.wParam), 8);
    PutLE(out + kLParamAt, static_cast<std::uint64_t>(msg.lParam), 8);
    return true;
}

bool DecodeStationMessage(const unsigned char* data, std::size_t size, StationMessage* out)
{
    if (data == nullptr || out == nullptr || size != kStationFrameSize)
        return false;
    if (std::memcmp(data, kStationFrameMagic, sizeof kStationFrameMagic) != 0)
        return false;
    if (GetLE(data + kVersionAt, 2) != kStationFrameVersion)
        return false;
    if (GetLE(data + kReservedAt, 4) != 0)
        return false;
    StationMessage msg;
    const std::uint64_t kind = GetLE(data + kKindAt, 2);
    // The raw number is compared with each enumerator instead of being cast, so a frame of kind 3
    // is refused and no unnamed value gets into msg.
    if (kind == static_cast<std::uint16_t>(StationMessageKind::Activate))
        msg.kind = StationMessageKind::Activate;
    else if (kind == static_cast<std::uint16_t>(StationMessageKind::WindowMessage))
        msg.kind = StationMessageKind::WindowMessage;
    else
        return false;
    msg.message = static_cast<std::uint32_t>(GetLE(data + kMessageAt, 4));
    msg.wParam = static_cast<std::int64_t>(GetLE(data + kWParamAt, 8));
    msg.lParam = static_cast<std::int64_t>(GetLE(data + kLParamAt, 8));
    // Needed besides the kind check: an Activate frame with wParam 5 passes everything above and
    // is refused only here.
    if (!IsFramable(msg))
        return false;
    *out = msg;
    return true;
}

}  // namespace nimla
