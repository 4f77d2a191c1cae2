// The station channel's frame decoder on arbitrary bytes: whatever a peer of
// the same user writes to the socket reaches it.
//
// Invariants: no fault; a frame is accepted only at exactly 32 bytes; an
// accepted frame encodes back to the very same bytes (the decoder takes
// nothing the encoder could not have written); a refused one leaves the
// caller's result untouched.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/StationMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace nimla;

    StationMessage out;
    out.kind = static_cast<StationMessageKind>(0x5A5A);
    out.message = 0xA5A5A5A5u;
    out.wParam = 0x0123456789ABCDEFll;
    out.lParam = -0x0123456789ABCDEFll;
    const StationMessage sentinel = out;

    // A heap copy of exactly `size` bytes, so that a read past the frame is
    // seen by the address checker.
    auto* copy = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0)
        std::memcpy(copy, data, size);
    const bool ok = DecodeStationMessage(size == 0 ? nullptr : copy, size, &out);
    std::free(copy);

    if (!ok) {
        if (out.kind != sentinel.kind || out.message != sentinel.message ||
            out.wParam != sentinel.wParam || out.lParam != sentinel.lParam)
            std::abort();
        return 0;
    }
    if (size != kStationFrameSize)
        std::abort();
    unsigned char again[kStationFrameSize];
    if (!EncodeStationMessage(out, again) || std::memcmp(again, data, kStationFrameSize) != 0)
        std::abort();
    return 0;
}
