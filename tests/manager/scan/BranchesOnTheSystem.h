#pragma once
// Planted for the scan test: a core header that picks its system call itself.
#include <ctime>
inline void LocalTime(const std::time_t* now, std::tm* out)
{
#if defined(_WIN32)
    localtime_s(out, now);
#else
    localtime_r(now, out);
#endif
}
