#pragma once
// The station's rules round in single precision at every step. The 32-bit
// Windows build's x87 unit keeps an intermediate wider than a float until it
// passes through memory, which moves a band edge or a carry by a pixel against
// the Linux build (and between its own debug and optimised builds). Every such
// value is rounded here, through memory, on every build alike.

namespace nimla::presentation {

inline float Single(float value)
{
    volatile float stored = value;
    return stored;
}

}  // namespace nimla::presentation
