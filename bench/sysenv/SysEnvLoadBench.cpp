// Load resolves 176 names and Unload frees the library; the main window does
// both once per run, so this only has to stay far below anything an operator
// could notice.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "sysenv/SysEnvLibrary.h"

static void LoadAndUnload(benchmark::State& state)
{
    setenv("NIMLA_SYSTEM_DIR", NIMLA_SYSENV_STANDIN_DIR, 1);
    auto& lib = nimla::SysEnvLibrary::Instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.Load(1));
        lib.Unload();
    }
}
BENCHMARK(LoadAndUnload);

static void ForwardGetField(benchmark::State& state)
{
    setenv("NIMLA_SYSTEM_DIR", NIMLA_SYSENV_STANDIN_DIR, 1);
    auto& lib = nimla::SysEnvLibrary::Instance();
    lib.Load(1);
    char field[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.GetField("COM6,9600,NONE,8,1", field, 4));
    lib.Unload();
}
BENCHMARK(ForwardGetField);
