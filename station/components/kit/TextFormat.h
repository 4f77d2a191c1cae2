#pragma once
#include <cstdio>
#include <string>

// Numbers for the screens' GBK texts: the digits are ASCII, so they join any
// GBK text as they are.

namespace nimla::station {

// Fixed-point with that many decimals ("12.35").
inline std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline std::string Whole(long long value)
{
    return std::to_string(value);
}

}  // namespace nimla::station
