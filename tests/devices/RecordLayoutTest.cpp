// The records that cross into outside libraries, read the way those libraries
// write them: bytes at fixed offsets, integers little-endian, no padding. The
// 32-bit Windows build is the one the stations run, and the one where an
// address travels in a 32-bit `i` argument.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "contracts/LibraryPathsRecord.h"
#include "devices/SerialSettings.h"
#include "contracts/LoginUserRecord.h"

namespace {

#if defined(_WIN32)
static_assert(sizeof(std::intptr_t) == 4, "the stations' components take 32-bit i arguments");
#endif
static_assert(sizeof(std::intptr_t) == sizeof(void*), "an i argument carries a record's address");

void PutInt32(unsigned char* at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<unsigned char>(u >> (8 * k));
}

TEST(RecordLayout, ImagesWrittenByOutsideLibrariesReadBackFieldByField)
{
    // The operator record as a login component fills it.
    unsigned char login[654];
    std::memset(login, 0x5A, sizeof login);
    std::memcpy(login + 0, "张三", sizeof "张三");
    std::memcpy(login + 100, "OP-7", sizeof "OP-7");
    PutInt32(login + 150, -2);
    std::memcpy(login + 154, "", 1);
    nimla::LoginUserRecord record;
    std::memcpy(&record, login, sizeof login);
    EXPECT_STREQ(record.operatorName, "张三");
    EXPECT_STREQ(record.operatorTag, "OP-7");
    const std::int32_t rights = record.rightsLevel;  // by value: the packed field is unaligned
    EXPECT_EQ(rights, -2);
    EXPECT_STREQ(record.fourthText, "");
    EXPECT_EQ(static_cast<unsigned char>(record.fifthText[469]), 0x5A);

    // A serial settings record as a device library reads it.
    nimla::SerialSettings serial;
    unsigned char bytes[sizeof serial];
    std::memcpy(bytes, &serial, sizeof serial);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 0), "COM1");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 64), "NONE");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 94), "COM6,9600,NONE,8,1");

    // The library paths: a word, then 250-byte fields.
    nimla::LibraryPathsRecord paths;
    std::memcpy(paths.paths[nimla::kInverterLibraryPathIndex], "inv.dll", sizeof "inv.dll");
    unsigned char pathBytes[sizeof paths];
    std::memcpy(pathBytes, &paths, sizeof paths);
    EXPECT_STREQ(reinterpret_cast<const char*>(pathBytes + 4 + 3 * 250), "inv.dll");
}

}  // namespace
