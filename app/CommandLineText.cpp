/*
 * Turns the raw command line into a bare program name and a list of GBK argument texts. The
 * locale's code set is first reduced to an encoding choice, and that choice decides whether
 * GbkArguments checks and converts each argument or copies its bytes. No state is kept between
 * calls, and the argument array is only read.
 */
#include "app/CommandLineText.h"

#include <cstdint>

#include "platform/Gbk.h"

namespace nimla {

std::string ExecutableBaseName(const char* argv0)
{
    std::string_view path = argv0 != nullptr ? std::string_view(argv0) : std::string_view();
    // Either separator: a Windows-style path may be handed over on any host.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const std::size_t dot = path.rfind('.');
    // A dot in first place is part of the name: ".tool" stays whole, while "a.tar.gz" loses only
    // ".gz".
    if (dot != std::string_view::npos && dot > 0)
        path = path.substr(0, dot);
    // Reached for a null or empty argv0 and for a path that ends in a separator, such as
    // "/opt/line/".
    if (path.empty())
        return "NimlaCalibManager";
    return std::string(path);
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1Fu;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0Fu;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, and F4 90 80 80 to
        // 0x110000.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

ArgumentEncoding ArgumentEncodingOf(std::string_view codeSet)
{
    // Folded by hand, so the result does not depend on the locale: "utf-8" and "UTF_8" both become
    // "UTF8".
    std::string folded;
    for (const char c : codeSet)
        if (c != '-' && c != '_')
            folded += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return folded == "UTF8" ? ArgumentEncoding::Utf8 : ArgumentEncoding::Bytes;
}

bool GbkArguments(int argc, const char* const* argv, ArgumentEncoding encoding, std::vector<std::string>& out,
                  int* badPosition)
{
    out.clear();
    if (argv == nullptr)
        return true;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg(argv[i]);
        if (encoding == ArgumentEncoding::Bytes) {
            out.emplace_back(arg);
        } else if (IsValidUtf8(arg)) {
            out.push_back(platform::Utf8ToGbk(arg));
        } else if (i == 0) {
            // The program's own path names no text of the line's contract.
            out.emplace_back(arg);
        } else {
            if (badPosition != nullptr)
                *badPosition = i;
            // Arguments converted before the bad one are dropped too, so a refusal never leaves a
            // partial list.
            out.clear();
            return false;
        }
    }
    return true;
}

}  // namespace nimla
