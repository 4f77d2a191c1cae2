#include "platform/Gbk.h"

#include <windows.h>

// Code page 936 through the system's own tables, one character at a time
// where the input is not clean, so that every input gives the same defined
// result as on Linux: a byte that does not start a valid character becomes
// U+FFFD (to UTF-8) or '?' (to GBK), and the conversion goes on after it.

namespace nimla::platform {

namespace {

constexpr UINT kGbk = 936;

void AppendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One UTF-8 sequence at in[i]: its code point and length, or 0 when the bytes
// there are no well-formed sequence.
std::size_t DecodeUtf8(std::string_view in, std::size_t i, unsigned& cp)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(in[i + k]); };
    const unsigned char lead = b(0);
    std::size_t len = 0;
    unsigned min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > in.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    std::size_t i = 0;
    while (i < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        wchar_t wide[2];
        if (IsGbkLeadByte(lead) && i + 1 < gbk.size() &&
            MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data() + i, 2, wide, 2) == 1) {
            AppendUtf8(out, static_cast<unsigned>(wide[0]));
            i += 2;
            continue;
        }
        out += "\xEF\xBF\xBD";
        ++i;
    }
    return out;
}

std::string Utf8ToGbk(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            ++i;
            continue;
        }
        char bytes[4];
        BOOL usedDefault = FALSE;
        int n = 0;
        if (cp < 0x10000) {
            const wchar_t wide = static_cast<wchar_t>(cp);
            n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, nullptr,
                                    &usedDefault);
        }
        if (n > 0 && !usedDefault) {
            out.append(bytes, static_cast<std::size_t>(n));
        } else {
            // No GBK form: every byte of the sequence is replaced, as the
            // Linux conversion does.
            out.append(len, '?');
        }
        i += len;
    }
    return out;
}

}  // namespace nimla::platform
