#pragma once
// The operator record as the manager hands it to ExtDoModal, every byte
// first set to a sentinel, so that a write outside the fields a login sets
// shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "contracts/LoginUserRecord.h"

namespace nimla::station::testing {

struct SentinelRecord {
    static constexpr unsigned char kSentinel = 0x5A;

    SentinelRecord() { std::memset(static_cast<void*>(&record), kSentinel, sizeof record); }

    bool Untouched(std::size_t from = 0, std::size_t to = sizeof(LoginUserRecord)) const
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        for (std::size_t i = from; i < to; ++i)
            if (bytes[i] != kSentinel)
                return false;
        return true;
    }

    // Name and tag (GBK) and the rights level at byte 150, and no other byte.
    void ExpectLoggedIn(const char* name, const char* tag, std::int32_t rights) const
    {
        EXPECT_STREQ(record.operatorName, name);
        EXPECT_STREQ(record.operatorTag, tag);
        std::int32_t level = 0;
        std::memcpy(&level, reinterpret_cast<const char*>(&record) + 150, sizeof level);
        EXPECT_EQ(level, rights);
        EXPECT_TRUE(Untouched(std::strlen(record.operatorName) + 1, 100));
        EXPECT_TRUE(Untouched(100 + std::strlen(record.operatorTag) + 1, 150));
        EXPECT_TRUE(Untouched(154));
    }

    LoginUserRecord record;
};

}  // namespace nimla::station::testing
