#pragma once
// The system's multiply-then-divide: the product in 64 bits, the quotient
// rounded half away from zero. Dialog units and the title strip's text fit are
// defined by it, so both front ends round exactly alike.

namespace nimla::presentation {

// -1 when c is 0 or the quotient does not fit in 32 bits, as the system's own.
int MulDiv(int a, int b, int c);

}  // namespace nimla::presentation
