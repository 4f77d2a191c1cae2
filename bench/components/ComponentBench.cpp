// Binding cost and guard cost of ComponentLibrary, each against the bare
// operation it wraps, in one run; the ratios are printed at the end.
//
// Bind: Load + Unload of a component, against its baseline dlopen + one dlsym
// for each distinct component name + dlclose of the same file: exactly the
// loader's work that Load cannot do without, minus our path check, copy and
// slot table. Three components: one exporting every name (every look-up
// hits), one exporting three (what real components do: nearly every look-up
// misses) and one exporting none. Both sides run in the same iteration, in
// turns, so that neither inherits a drift of the other's.
//
// Guard: a guarded call of a present slot, against its baseline, a call of
// the same entry through the same kind of pointer with no guard.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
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

void RawBind(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    for (int k = 0; k < nimla::kComponentSlotCount; ++k)
        if (nimla::kFirstSlotWithSameName.of[k] == k)
            benchmark::DoNotOptimize(dlsym(handle, nimla::kComponentSlots[k].exportName));
    dlclose(handle);
}

void OurBind(const char* path)
{
    nimla::ComponentLibrary lib;
    benchmark::DoNotOptimize(lib.Load(path));
    lib.Unload();
}

double Nanoseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::nano>(d).count();
}

// The two sides take turns of kTurn binds, the first side swapped every
// turn: run one after the other, the two sides drifted apart with whatever
// the loader and the caches had been through before (the baseline alone went
// from 144 to 105 us over three runs in one process). Turns rather than
// single binds because the raw side's dlopen is another library's load,
// which the guard must check its handlers after; in the manager nothing else
// loads between two presses, so only a turn's first bind pays for it.
constexpr int kTurn = 32;
double bindRaw[3];
double bindOurs[3];
void BM_BindSideBySide(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const char* path = kFixtures[k].path;
    double raw = 0, ours = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTurn; ++i)
            oursFirst ? OurBind(path) : RawBind(path);
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kTurn; ++i)
            oursFirst ? RawBind(path) : OurBind(path);
        const auto t2 = std::chrono::steady_clock::now();
        (oursFirst ? ours : raw) += Nanoseconds(t1 - t0);
        (oursFirst ? raw : ours) += Nanoseconds(t2 - t1);
        oursFirst = !oursFirst;
    }
    const double n = static_cast<double>(state.iterations()) * kTurn;
    bindRaw[k] = raw / n;
    bindOurs[k] = ours / n;
    state.counters["raw_us"] = bindRaw[k] / 1e3;
    state.counters["ours_us"] = bindOurs[k] / 1e3;
}
BENCHMARK(BM_BindSideBySide)->DenseRange(0, 2);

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
    for (int k = 0; k < 3; ++k)
        if (bindRaw[k] > 0)
            std::printf("bind, component exporting %-9s: Load+Unload / dlopen+look-ups+dlclose = %.2fx"
                        " (%.1f vs %.1f us; target <= 1.05x)\n",
                        kFixtures[k].name, bindOurs[k] / bindRaw[k], bindOurs[k] / 1e3, bindRaw[k] / 1e3);
    if (t.count("BM_DirectCall") && t.count("BM_GuardedCall"))
        std::printf("guard: %.0f ns per call over a direct call (target < 600 ns)\n",
                    t["BM_GuardedCall"] - t["BM_DirectCall"]);
    return 0;
}
