// Binding cost and guard cost of ComponentLibrary, each against the bare
// operation it wraps, in one run; the ratios are printed at the end.
//   Load + Unload of a library exporting all component names, against
//   dlopen + 150 look-ups + dlclose of the same file (target: at most 1.2x).
//   A guarded call of a present slot against a call through the pointer
//   (target: the guard adds under 1 microsecond per call).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <string>

#include "components/ComponentLibrary.h"

namespace {

const char* const kPath = NIMLA_FULL_COMPONENT;

void BM_RawBind(benchmark::State& state)
{
    for (auto _ : state) {
        void* handle = dlopen(kPath, RTLD_NOW | RTLD_LOCAL);
        for (const nimla::ComponentSlotInfo& s : nimla::kComponentSlots)
            benchmark::DoNotOptimize(dlsym(handle, s.exportName));
        dlclose(handle);
    }
}
BENCHMARK(BM_RawBind);

void BM_ComponentLibraryBind(benchmark::State& state)
{
    for (auto _ : state) {
        nimla::ComponentLibrary lib;
        benchmark::DoNotOptimize(lib.Load(kPath));
        lib.Unload();
    }
}
BENCHMARK(BM_ComponentLibraryBind);

void BM_DirectCall(benchmark::State& state)
{
    void* handle = dlopen(kPath, RTLD_NOW | RTLD_LOCAL);
    auto entry = reinterpret_cast<std::int32_t (*)(std::intptr_t)>(dlsym(handle, "ExtGetType"));
    std::intptr_t arg = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        benchmark::DoNotOptimize(entry(arg));
    }
    dlclose(handle);
}
BENCHMARK(BM_DirectCall);

void BM_GuardedCall(benchmark::State& state)
{
    nimla::ComponentLibrary lib;
    lib.Load(kPath);
    std::intptr_t arg = 3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        benchmark::DoNotOptimize(lib.ExtGetType(arg));
    }
}
BENCHMARK(BM_GuardedCall);

// Keeps each benchmark's time per iteration for the comparison lines.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanoseconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                nanoseconds[r.benchmark_name()] = r.GetAdjustedRealTime() *
                                                  (r.time_unit == benchmark::kNanosecond    ? 1.0
                                                   : r.time_unit == benchmark::kMicrosecond ? 1e3
                                                   : r.time_unit == benchmark::kMillisecond ? 1e6
                                                                                            : 1e9);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.nanoseconds;
    if (t.count("BM_RawBind") && t.count("BM_ComponentLibraryBind"))
        std::printf("bind: ComponentLibrary Load+Unload / dlopen+150 dlsym+dlclose = %.3f (target <= 1.2)\n",
                    t["BM_ComponentLibraryBind"] / t["BM_RawBind"]);
    if (t.count("BM_DirectCall") && t.count("BM_GuardedCall"))
        std::printf("guard: %.1f ns per call over a direct call (target < 1000 ns)\n",
                    t["BM_GuardedCall"] - t["BM_DirectCall"]);
    return 0;
}
