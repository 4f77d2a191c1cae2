#pragma once
// A line of the station's small text files (the port map, the operator
// file) without the blanks around it and without the CR of a CRLF line end.
#include <string>

namespace nimla::station {

inline std::string TrimLine(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

}  // namespace nimla::station
