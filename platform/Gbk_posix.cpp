#include "platform/Gbk.h"


#include <cerrno>

#include "platform/Iconv_posix.h"

namespace nimla::platform {

namespace {

// One conversion with iconv; a byte that cannot be converted is replaced and
// skipped, so every input gives a defined result and nothing is read past it.
std::string Convert(const IconvConverter& converter, std::string_view in, std::string_view replacement)
{
    std::string out;
    if (!converter.Usable()) {
        for (unsigned char c : in)
            out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(replacement);
        return out;
    }
    iconv_t cd = converter.Fresh();
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char chunk[256];
    while (srcLeft > 0) {
        char* dst = chunk;
        std::size_t dstLeft = sizeof chunk;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(chunk, static_cast<std::size_t>(dst - chunk));
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ (not a character) or EINVAL (cut at the end): replace one byte.
        out += replacement;
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    return Convert(GbkToUtf8Converter(), gbk, "\xEF\xBF\xBD");
}

std::string Utf8ToGbk(std::string_view utf8)
{
    return Convert(Utf8ToGbkConverter(), utf8, "?");
}

}  // namespace nimla::platform
