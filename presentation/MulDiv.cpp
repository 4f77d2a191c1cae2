/*
 * Multiplies in 64 bits so that two ints cannot overflow before the division.
 */
#include "presentation/MulDiv.h"

#include <cstdint>
#include <limits>

namespace nimla::presentation {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    std::int64_t n = static_cast<std::int64_t>(a) * b;
    std::int64_t d = c;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // Halves round outwards on both sides: 21 / 2 gives 11, -21 / 2 gives -11.
    const std::int64_t q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(q);
}

}  // namespace nimla::presentation
