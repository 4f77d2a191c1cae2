/*
 * Pins the byte layout of a station message frame and the strictness of its encoder and decoder.
 * Good messages are encoded and compared with literal bytes or decoded again. The refusal tests
 * start from valid input and change one thing, so a refusal can have only that cause, and they
 * check that a refused call leaves its output alone.
 */
#include "app/StationMessage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

namespace nimla {
namespace {

using Frame = std::array<unsigned char, kStationFrameSize>;

Frame Encode(const StationMessage& msg)
{
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    Frame f{};
    EXPECT_TRUE(EncodeStationMessage(msg, f.data()));
    return f;
}

StationMessage Window(std::uint32_t m, std::int64_t w, std::int64_t l)
{
    StationMessage msg;
    msg.kind = StationMessageKind::WindowMessage;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    return msg;
}

TEST(StationMessage, FrameLayoutIsLittleEndianAtFixedOffsets)
{
    // The wParam has eight different bytes, so any swapped order shows: 0x0102030405060708 must
    // come out as 8 down to 1. The negative lParam shows two's complement over all eight bytes.
    const Frame f = Encode(Window(0x46E, 0x0102030405060708, -2));
    const unsigned char expected[kStationFrameSize] = {
        'N', 'M', 'S', 'G', 1, 0, 2, 0,              // magic, version, kind
        0x6E, 0x04, 0, 0, 0, 0, 0, 0,                // message, reserved
        8, 7, 6, 5, 4, 3, 2, 1,                      // wParam
        0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // lParam -2
    };
    EXPECT_EQ(0, std::memcmp(f.data(), expected, sizeof expected));
}

TEST(StationMessage, RoundTripKeepsExtremes)
{
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    const StationMessage cases[] = {
        Window(0x46E, 2, 5),
        Window(0, 0, 0),
        Window(0xFFFFFFFFu, kMin, kMax),
        Window(1, -1, kMin),
        StationMessage{},  // activate
    };
    for (const StationMessage& in : cases) {
        const Frame f = Encode(in);
        StationMessage out;
        // A stale value, so a decoder that skips the message field of an activate frame is caught.
        out.message = 12345;
        ASSERT_TRUE(DecodeStationMessage(f.data(), f.size(), &out));
        EXPECT_EQ(in.kind, out.kind);
        EXPECT_EQ(in.message, out.message);
        EXPECT_EQ(in.wParam, out.wParam);
        EXPECT_EQ(in.lParam, out.lParam);
    }
}

TEST(StationMessage, EncoderRefusesWhatTheDecoderWouldRefuse)
{
    unsigned char out[kStationFrameSize];
    // A fill pattern that shows any byte written before the refusal.
    std::memset(out, 0xA5, sizeof out);
    StationMessage activateWithPayload;
    activateWithPayload.message = 0x46E;
    StationMessage unknownKind = Window(1, 2, 3);
    unknownKind.kind = static_cast<StationMessageKind>(7);
    EXPECT_FALSE(EncodeStationMessage(activateWithPayload, out));
    EXPECT_FALSE(EncodeStationMessage(unknownKind, out));
    // The message itself is one the encoder accepts, so only the null buffer can be the reason.
    EXPECT_FALSE(EncodeStationMessage(Window(1, 2, 3), nullptr));
    for (unsigned char b : out)
        ASSERT_EQ(0xA5, b) << "a refused message wrote into the frame";
}

// Each case spoils one field of a good frame; none may decode, and the output
// must stay as it was.
TEST(StationMessage, DecoderRefusesEverySpoiledField)
{
    struct Case {
        const char* name;
        std::size_t at;
        unsigned char value;
        bool activate;
    };
    // The high-byte rows need the decoder to read both bytes of a field: 1 at offset 7 turns kind
    // 2 into 0x0102, which a one-byte read would still take as 2. The last three rows use an
    // activate frame, because a window message may carry those bytes freely.
    const Case cases[] = {
        {"magic first byte", 0, 'n', false},
        {"magic last byte", 3, 'X', false},
        {"version 0", 4, 0, false},
        {"version 2", 4, 2, false},
        {"version high byte", 5, 1, false},
        {"kind 0", 6, 0, false},
        {"kind 3", 6, 3, false},
        {"kind high byte", 7, 1, false},
        {"reserved low", 12, 1, false},
        {"reserved high", 15, 0x80, false},
        {"activate with message", 8, 1, true},
        {"activate with wParam", 16, 1, true},
        {"activate with lParam top byte", 31, 0x80, true},
    };
    for (const Case& c : cases) {
        Frame f = c.activate ? Encode(StationMessage{}) : Encode(Window(0x46E, 2, 5));
        f[c.at] = c.value;
        // These differ from the encoded 0x46E, 2 and 5, so a partial write before the refusal is
        // seen.
        StationMessage out = Window(99, 98, 97);
        EXPECT_FALSE(DecodeStationMessage(f.data(), f.size(), &out)) << c.name;
        EXPECT_EQ(99u, out.message) << c.name;
        EXPECT_EQ(98, out.wParam) << c.name;
        EXPECT_EQ(97, out.lParam) << c.name;
    }
}

TEST(StationMessage, DecoderTakesExactlyOneWholeFrame)
{
    // Two good frames back to back, so every wrong size, even the double one, is refused for its
    // length and not its content. The larger sizes also stay inside the buffer.
    unsigned char two[2 * kStationFrameSize];
    ASSERT_TRUE(EncodeStationMessage(Window(0x46E, 2, 5), two));
    ASSERT_TRUE(EncodeStationMessage(Window(0x46E, 2, 5), two + kStationFrameSize));
    StationMessage out;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kStationFrameSize - 1, kStationFrameSize + 1,
                             2 * kStationFrameSize})
        EXPECT_FALSE(DecodeStationMessage(two, size, &out)) << size;
    EXPECT_FALSE(DecodeStationMessage(nullptr, kStationFrameSize, &out));
    EXPECT_FALSE(DecodeStationMessage(two, kStationFrameSize, nullptr));
    EXPECT_TRUE(DecodeStationMessage(two, kStationFrameSize, &out));
}

}  // namespace
}  // namespace nimla
