#pragma once
// The station's rules round in single precision at every step. The 32-bit
// Windows build's x87 unit keeps an intermediate wider than a float until it
// passes through memory, which moves a band edge or a carry by a pixel against
// the Linux build (and between its own debug and optimised builds). Where the
// compiler says it evaluates floats wider than their type, every such value
// is rounded here, through memory; elsewhere each operation already rounds.
#include <cfloat>

namespace nimla::presentation {

inline float Single(float value)
{
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    return value;
#else
    volatile float stored = value;
    return stored;
#endif
}

}  // namespace nimla::presentation
