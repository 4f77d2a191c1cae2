// Binding cost and guard cost of ComponentLibrary, each against the bare
// operation it wraps, in one run; the ratios are printed at the end.
//
// Bind: Load + Unload of a component, against its baseline dlopen + one dlsym
// for each distinct component name + dlclose of the same file: exactly the
// loader's work that Load cannot do without, minus our path check, copy and
// slot table. Three components: one exporting every name (every look-up
// hits), one exporting three (what real components do: nearly every look-up
// misses) and one exporting none.
//
// Guard: a guarded call of a present slot, against its baseline, a call of
// the same entry through the same kind of pointer with no guard.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <string>

#include "components/ComponentLibrary.h"

namespace {

struct Fixture {
    const char* name;
    const char* path;
};
const Fixture kFixtures[] = {
    {"all names", NIMLA_FULL_COMPONENT},
    {"3 names", NIMLA_FEW_COMPONENT},
    {"no names", NIMLA_NO_EXPORT_COMPONENT},
};

void BM_RawBind(benchmark::State& state)
{
    const char* path = kFixtures[state.range(0)].path;
    for (auto _ : state) {
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        for (int k = 0; k < nimla::kComponentSlotCount; ++k)
            if (nimla::kFirstSlotWithSameName.of[k] == k)
                benchmark::DoNotOptimize(dlsym(handle, nimla::kComponentSlots[k].exportName));
        dlclose(handle);
    }
}
BENCHMARK(BM_RawBind)->DenseRange(0, 2);

void BM_ComponentLibraryBind(benchmark::State& state)
{
    const char* path = kFixtures[state.range(0)].path;
    for (auto _ : state) {
        nimla::ComponentLibrary lib;
        benchmark::DoNotOptimize(lib.Load(path));
        lib.Unload();
    }
}
BENCHMARK(BM_ComponentLibraryBind)->DenseRange(0, 2);

void BM_DirectCall(benchmark::State& state)
{
    void* handle = dlopen(kFixtures[0].path, RTLD_NOW | RTLD_LOCAL);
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
    lib.Load(kFixtures[0].path);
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
    for (int k = 0; k < 3; ++k) {
        const std::string raw = "BM_RawBind/" + std::to_string(k);
        const std::string ours = "BM_ComponentLibraryBind/" + std::to_string(k);
        if (t.count(raw) && t.count(ours))
            std::printf("bind, component exporting %-9s: Load+Unload / dlopen+look-ups+dlclose = %.2fx (target <= 1.05x)\n",
                        kFixtures[k].name, t[ours] / t[raw]);
    }
    if (t.count("BM_DirectCall") && t.count("BM_GuardedCall"))
        std::printf("guard: %.0f ns per call over a direct call (target < 600 ns)\n",
                    t["BM_GuardedCall"] - t["BM_DirectCall"]);
    return 0;
}
