#pragma once
// Splits one fuzzer input into the pieces a harness needs: small integers
// and byte strings taken from the front, the rest left as a blob.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nimla::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return bytes_.empty(); }

    std::uint8_t Byte()
    {
        if (bytes_.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }

    // A string of up to `limit` bytes ended by the byte `stop` (not included)
    // or by the end of the input. The delimiter keeps seeds readable.
    std::string_view Until(char stop, std::size_t limit = 4096)
    {
        std::size_t n = bytes_.find(stop);
        const bool found = n != std::string_view::npos && n <= limit;
        if (!found)
            n = bytes_.size() < limit ? bytes_.size() : limit;
        std::string_view piece = bytes_.substr(0, n);
        bytes_.remove_prefix(found ? n + 1 : n);
        return piece;
    }

    std::string_view Rest()
    {
        std::string_view r = bytes_;
        bytes_ = {};
        return r;
    }

private:
    std::string_view bytes_;
};

}  // namespace nimla::fuzz
