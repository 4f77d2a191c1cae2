#pragma once
// Shared pieces of the SysENV tests: the fixture directories, a temporary
// directory, the environment settings the binding and the stand-in read, and
// access to the fixture library's own control exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/DynamicLibrary.h"
#include "sysenv/SysEnvLibrary.h"
#include "tests/support/TestSupport.h"

namespace nimla::testing {

inline std::string FixtureDir(const std::string& sub) { return std::string(NIMLA_SYSENV_FIXTURE_DIR) + "/" + sub; }
inline std::string CutDir(std::size_t p) { return FixtureDir("cut" + std::to_string(p)); }
inline std::string FullDir() { return FixtureDir("full"); }

class TempDir {
public:
    TempDir() : path_(testing_support::MakeTempDirectory("sysenv-test-")) {}
    ~TempDir() { testing_support::RemoveTree(path_); }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(File(name), std::ios::binary) << bytes;
        return File(name);
    }

private:
    std::string path_;
};

// Points the binding at a directory for the test and unloads at the end, so
// the process-wide binding never carries a library into the next test.
class SysEnvTest : public ::testing::Test {
protected:
    SysEnvLibrary& lib = SysEnvLibrary::Instance();

    void UseSystemDir(const std::string& dir) { testing_support::SetEnv("NIMLA_SYSTEM_DIR", dir.c_str()); }
    void TearDown() override
    {
        lib.Unload();
        testing_support::UnsetEnv("NIMLA_SYSTEM_DIR");
        testing_support::UnsetEnv("NIMLA_STATION_FILE");
    }
};

// The fixture's FixtureSetTarget / FixtureCalls in the library the binding
// has loaded (opening the same file again reaches the same loaded copy).
class FixtureControl {
public:
    explicit FixtureControl(const std::string& dir)
        : handle_(platform::OpenLibrary((dir + "/SysENV.dll").c_str()))
    {
        setTarget_ = reinterpret_cast<void (*)(void*)>(platform::FindSymbol(handle_, "FixtureSetTarget"));
        calls_ = reinterpret_cast<int (*)(int)>(platform::FindSymbol(handle_, "FixtureCalls"));
    }
    ~FixtureControl() { platform::CloseLibrary(handle_); }
    bool Ok() const { return setTarget_ != nullptr && calls_ != nullptr; }
    void SetTarget(void* buffer) { setTarget_(buffer); }
    int Calls(sysenv::Entry e) { return calls_(static_cast<int>(sysenv::Position(e))); }
    int Calls(std::size_t position) { return calls_(static_cast<int>(position)); }

private:
    platform::LibraryHandle handle_;
    void (*setTarget_)(void*) = nullptr;
    int (*calls_)(int) = nullptr;
};

}  // namespace nimla::testing
