/*
 * Times reading, storing and deleting entries of an INI-style file on disk through the platform's
 * profile functions. Each benchmark builds its own StationDir before its loop, so creating and
 * removing the file stay outside the timing, and a run starts from freshly generated text whatever
 * an earlier one stored. The results go through DoNotOptimize so that the calls cannot be dropped
 * as unused.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/Profile.h"

// A station file of 200 lines: ten sections of loss data, results and device
// settings, CRLF, GBK comments, as the calibration components leave them.

namespace {

std::string StationFile()
{
    std::string s;
    int lines = 0;
    // Two heading lines and 18 keys make 20 lines a section, so the tenth ends exactly at 200.
    // Values differ by section and key: P4 of SECTION3 is 1000 + 3 * 37 + 4, written as 1115.25.
    for (int sec = 0; lines < 200; ++sec) {
        s += "[SECTION" + std::to_string(sec) + "]\r\n";
        s += "; 损耗数据 " + std::to_string(sec) + "\r\n";
        lines += 2;
        for (int k = 0; k < 18 && lines < 200; ++k, ++lines)
            s += "P" + std::to_string(k) + " = " + std::to_string(1000 + sec * 37 + k) + ".25\r\n";
    }
    return s;
}

class StationDir {
public:
    StationDir()
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/nimla-profile-bench-XXXXXX";
        dir_ = ::mkdtemp(tmpl) != nullptr ? tmpl : "/tmp";
        file_ = dir_ + "/calib.ini";
        // The temporary stream is closed at the end of this statement, so the text is flushed
        // before a benchmark opens the file.
        std::ofstream(file_, std::ios::binary) << StationFile();
    }
    ~StationDir()
    {
        // The file goes first, since rmdir removes only an empty directory.
        std::remove(file_.c_str());
        ::rmdir(dir_.c_str());
    }
    const char* File() const { return file_.c_str(); }

private:
    std::string dir_;
    std::string file_;
};

using nimla::platform::ReadProfileInt;
using nimla::platform::ReadProfileString;
using nimla::platform::StoreProfileString;

void BM_ReadProfileString(benchmark::State& state)
{
    StationDir station;
    char out[255];
    for (auto _ : state) {
        // A key in the last section: the whole file is read and scanned.
        const std::uint32_t n = ReadProfileString("SECTION10", "P17", "", out, sizeof out, station.File());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadProfileString);

// StationFile writes no FONT section, so this times a failed search that ends in the default.
void BM_ReadProfileStringMissingKey(benchmark::State& state)
{
    StationDir station;
    char out[255];
    for (auto _ : state) {
        const std::uint32_t n = ReadProfileString("FONT", "FONTSIZE", "120", out, sizeof out, station.File());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadProfileStringMissingKey);

void BM_ReadProfileInt(benchmark::State& state)
{
    StationDir station;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadProfileInt("SECTION5", "P9", 0, station.File()));
}
BENCHMARK(BM_ReadProfileInt);

// Each write reads, edits and atomically replaces the file (with fsync).
void BM_WriteProfileString(benchmark::State& state)
{
    StationDir station;
    unsigned i = 0;
    for (auto _ : state) {
        // Successive values differ, so each store changes the text, while the modulus keeps them
        // to three digits at most.
        const std::string v = std::to_string(i++ % 1000);
        benchmark::DoNotOptimize(StoreProfileString("SECTION3", "P4", v.c_str(), station.File()));
    }
}
BENCHMARK(BM_WriteProfileString);

void BM_DeleteSection(benchmark::State& state)
{
    StationDir station;
    for (auto _ : state) {
        // Puts the section back so that each deletion has one to remove; the reported time covers
        // both stores.
        benchmark::DoNotOptimize(StoreProfileString("SUPERLOSEPOWER", "P1", "1", station.File()));
        benchmark::DoNotOptimize(StoreProfileString("SUPERLOSEPOWER", nullptr, nullptr, station.File()));
    }
}
BENCHMARK(BM_DeleteSection);

}  // namespace
