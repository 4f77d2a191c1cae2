#pragma once
#include <cstddef>
#include <cstdint>

// A rectangle as components receive it: four 32-bit signed integers, passed by
// value (ExtShow, ExtMove, ExtPrintScreen). Screen coordinates where the caller
// says so.

namespace nimla {

struct ComponentRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

static_assert(sizeof(ComponentRect) == 16);
static_assert(offsetof(ComponentRect, left) == 0);
static_assert(offsetof(ComponentRect, top) == 4);
static_assert(offsetof(ComponentRect, right) == 8);
static_assert(offsetof(ComponentRect, bottom) == 12);

}  // namespace nimla
