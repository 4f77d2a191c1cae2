#pragma once
// Reaches a recording device fixture library from the test side: the test opens
// the same file itself, so the fixture's log stays readable (and its refusal
// switch settable) whatever the binding under test loads or unloads.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/DynamicLibrary.h"

namespace nimla::test {

inline std::string DeviceFixturePath(const char* name)
{
    return std::string(NIMLA_DEVICE_FIXTURE_DIR) + "/" + name + NIMLA_DEVICE_FIXTURE_SUFFIX;
}

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
public:
    TempDir()
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("nimla_devices_" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class DeviceFixture {
public:
    explicit DeviceFixture(const std::string& path) : path_(path)
    {
        handle_ = platform::OpenLibrary(path_.c_str());
        EXPECT_NE(handle_, nullptr) << path_ << ": " << platform::LastLibraryError();
        log_ = reinterpret_cast<const char* (*)()>(platform::FindSymbol(handle_, "FixtureCallLog"));
        clear_ = reinterpret_cast<void (*)()>(platform::FindSymbol(handle_, "FixtureClearLog"));
        refuse_ = reinterpret_cast<void (*)(std::int32_t)>(platform::FindSymbol(handle_, "FixtureSetRefuse"));
        fault_ = reinterpret_cast<void (*)(std::int32_t)>(platform::FindSymbol(handle_, "FixtureSetFault"));
        EXPECT_TRUE(log_ != nullptr && clear_ != nullptr && refuse_ != nullptr) << path_;
        if (clear_ != nullptr)
            clear_();
        Refuse(false);
    }
    ~DeviceFixture()
    {
        Refuse(false);
        Fault(false);
        platform::CloseLibrary(handle_);
    }
    DeviceFixture(const DeviceFixture&) = delete;
    DeviceFixture& operator=(const DeviceFixture&) = delete;

    const char* Path() const { return path_.c_str(); }
    std::string Log() const { return log_ != nullptr ? log_() : "(no log)"; }
    void Clear() const
    {
        if (clear_ != nullptr)
            clear_();
    }
    void Refuse(bool on) const
    {
        if (refuse_ != nullptr)
            refuse_(on ? 1 : 0);
    }
    // Every entry of the library faults after recording its call.
    void Fault(bool on) const
    {
        if (fault_ != nullptr)
            fault_(on ? 1 : 0);
    }

private:
    std::string path_;
    platform::LibraryHandle handle_ = nullptr;
    const char* (*log_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*refuse_)(std::int32_t) = nullptr;
    void (*fault_)(std::int32_t) = nullptr;
};

}  // namespace nimla::test
