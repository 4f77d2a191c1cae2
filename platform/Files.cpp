// The parts of the file layer that are the same on every system; only the
// separator differs, and PathSeparator() comes from the system's own file.
#include "platform/Files.h"

#include <cstring>

namespace nimla::platform {

bool JoinPath(char* out, std::size_t outSize, const char* dir, const char* name)
{
    if (out == nullptr || outSize == 0)
        return false;
    out[0] = '\0';
    if (dir == nullptr)
        dir = "";
    if (name == nullptr)
        name = "";
    const std::size_t d = std::strlen(dir);
    const std::size_t n = std::strlen(name);
    if (d + 1 + n + 1 > outSize)
        return false;
    std::memcpy(out, dir, d);
    out[d] = PathSeparator();
    std::memcpy(out + d + 1, name, n);
    out[d + 1 + n] = '\0';
    return true;
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    std::string path = dir;
    path += PathSeparator();
    path += name;
    return path;
}

}  // namespace nimla::platform
