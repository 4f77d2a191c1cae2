#include "platform/Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace nimla::platform {

namespace {

// A converter of one direction, opened at its thread's first conversion and
// kept: opening one loads the character tables' module and builds its state,
// which costs more than converting a label.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Usable())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

// One conversion with iconv; a byte that cannot be converted is replaced and
// skipped, so every input gives a defined result and nothing is read past it.
std::string Convert(const Converter& converter, std::string_view in, std::string_view replacement)
{
    std::string out;
    if (!converter.Usable()) {
        for (unsigned char c : in)
            out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(replacement);
        return out;
    }
    iconv_t cd = converter.Get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // whatever the last one left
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
    thread_local const Converter fromGbk("UTF-8", "GBK");
    return Convert(fromGbk, gbk, "\xEF\xBF\xBD");
}

std::string Utf8ToGbk(std::string_view utf8)
{
    thread_local const Converter toGbk("GBK", "UTF-8");
    return Convert(toGbk, utf8, "?");
}

}  // namespace nimla::platform
