#include "platform/OsPath_posix.h"

#include <cerrno>

#include "platform/Iconv_posix.h"

namespace nimla::platform {

namespace {

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// All or nothing: the first byte iconv cannot take fails the whole text.
bool ConvertStrictly(const IconvConverter& converter, std::string_view in, std::string& out)
{
    out.clear();
    if (IsAscii(in)) {
        out.assign(in);
        return true;
    }
    if (!converter.Usable())
        return false;
    iconv_t cd = converter.Fresh();
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    bool ok = true;
    char chunk[512];
    while (srcLeft > 0 && ok) {
        char* dst = chunk;
        std::size_t dstLeft = sizeof chunk;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(chunk, static_cast<std::size_t>(dst - chunk));
        // E2BIG only asks for another chunk; anything else is a byte that is
        // no character, or a character cut at the end.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
            ok = false;
    }
    if (!ok)
        out.clear();
    return ok;
}

}  // namespace

bool OsPathFromGbk(std::string_view gbk, std::string& out)
{
    return ConvertStrictly(GbkToUtf8Converter(), gbk, out);
}

bool GbkFromOsName(std::string_view name, std::string& out)
{
    return ConvertStrictly(Utf8ToGbkConverter(), name, out);
}

}  // namespace nimla::platform
