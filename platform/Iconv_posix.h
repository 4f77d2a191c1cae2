#pragma once
// The GBK <-> UTF-8 converters of this thread, opened at its first
// conversion and kept: opening one loads the character tables' module and
// builds its state, which costs more than converting a label or a path.
// Each use starts from the initial state, so nothing one conversion leaves
// (a character cut at the end) reaches the next.
#include <iconv.h>

namespace nimla::platform {

class IconvConverter {
public:
    IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvConverter()
    {
        if (Usable())
            iconv_close(cd_);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Reset to the initial state, ready for a new text.
    iconv_t Fresh() const
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

private:
    iconv_t cd_;
};

inline const IconvConverter& GbkToUtf8Converter()
{
    thread_local const IconvConverter converter("UTF-8", "GBK");
    return converter;
}

inline const IconvConverter& Utf8ToGbkConverter()
{
    thread_local const IconvConverter converter("GBK", "UTF-8");
    return converter;
}

}  // namespace nimla::platform
