// The Windows counterpart of the killed-writer test: a writer process ended
// by TerminateProcess at a random moment, again and again, must always leave
// the whole old or the whole new file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

namespace ts = nimla::testing_support;

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(ProfileAtomicityWin32, TerminatedWriterLeavesOldOrNewFile)
{
    const std::string dir = ts::MakeTempDirectory("nimla-atomic-");
    const std::string signals = ts::MakeTempDirectory("nimla-atomic-signals-");
    ASSERT_FALSE(dir.empty());
    ASSERT_FALSE(signals.empty());
    const std::string file = dir + "\\CalibResult.ini";
    std::string base = "[SUPERLOSEPOWER]\r\n";
    for (int i = 0; i < 2000; ++i)
        base += "P" + std::to_string(i) + "=" + std::string(100, static_cast<char>('a' + i % 26)) + "\r\n";
    const std::string versionA = base + "[state]\r\nv=A\r\n";
    const std::string versionB = base + "[state]\r\nv=B\r\n";
    std::ofstream(file, std::ios::binary) << versionA;

    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (int round = 0; round < 30; ++round) {
        // The writer says when it has written once, so the kill lands while it
        // writes and not while it starts.
        const std::string ready = signals + "\\ready" + std::to_string(round);
        const ts::Child child = ts::Spawn(NIMLA_TEST_HELPER, {"profile-writer", file, ready});
        ASSERT_TRUE(child.valid());
        for (int i = 0; i < 2000 && !std::filesystem::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(std::filesystem::exists(ready)) << "writer failed before its first write, round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_TRUE(ts::KillAndReap(child)) << "writer failed before it was killed, round " << round;
        const std::string now = ReadAll(file);
        ASSERT_TRUE(now == versionA || now == versionB)
            << "round " << round << ": a cut or mixed file of " << now.size() << " bytes";
    }
    ts::RemoveTree(dir);
    ts::RemoveTree(signals);
}

}  // namespace
