#pragma once
// Test-side access to the component fixtures: their paths, and a second handle
// on a fixture for reading what it recorded and steering what it does. Holding
// that handle also keeps the fixture's code mapped after a ComponentLibrary
// has freed its own reference, so a stray call would still be recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/DynamicLibrary.h"
#include "tests/fixtures/components/FixtureCalls.h"

namespace nimla::test {

inline std::string FixturePath(const std::string& name)
{
    return std::string(NIMLA_COMPONENT_FIXTURE_DIR) + "/" + name + ".cal";
}

class FixtureHandle {
public:
    explicit FixtureHandle(const std::string& name)
        : path_(FixturePath(name)), library_(platform::OpenLibrary(path_.c_str()))
    {
        EXPECT_NE(library_, nullptr) << platform::LastLibraryError();
        if (auto reset = Find<void (*)()>("FixtureReset"))
            reset();
    }
    ~FixtureHandle() { platform::CloseLibrary(library_); }
    FixtureHandle(const FixtureHandle&) = delete;
    FixtureHandle& operator=(const FixtureHandle&) = delete;

    const char* path() const { return path_.c_str(); }

    template <typename F>
    F Find(const char* name) const
    {
        return reinterpret_cast<F>(platform::FindSymbol(library_, name));
    }

    const fixture::FixtureLog& Log() const { return *Find<fixture::FixtureLog* (*)()>("FixtureGetLog")(); }
    void Reset() const { Find<void (*)()>("FixtureReset")(); }
    void SetResult(std::int64_t v) const { Find<void (*)(std::int64_t)>("FixtureSetResult")(v); }
    void SetFault(std::int32_t way, std::int32_t slot = 0) const
    {
        Find<void (*)(std::int32_t, std::int32_t)>("FixtureSetFault")(way, slot);
    }
    const char* Text() const { return Find<const char* (*)()>("FixtureText")(); }
    void InspectTexts(bool on) const { Find<void (*)(bool)>("FixtureInspectTexts")(on); }
    void SetUnloadMark(int* mark) const { Find<void (*)(int*)>("FixtureSetUnloadMark")(mark); }

    // Gives up this handle early, so the ComponentLibrary's is the last one.
    void Release()
    {
        platform::CloseLibrary(library_);
        library_ = nullptr;
    }

private:
    std::string path_;
    platform::LibraryHandle library_;
};

}  // namespace nimla::test
