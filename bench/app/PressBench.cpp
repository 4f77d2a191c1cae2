// One press of the torque calibration button (1001) on the real main window,
// from the press to ExtShow having returned, against what the press cannot do
// without: loading the same component file, looking ExtShow up, calling it
// and freeing the library. The window runs on a station of the benchmark's
// own with the test tree's device libraries, which open any port at once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench/app/BenchStation.h"
#include "components/ComponentRect.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "platform/DynamicLibrary.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"

namespace {

using nimla::bench::BenchStation;

struct World {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchStation> station;
    nimla::ui::RecordingMessageBoxes boxes;
    std::unique_ptr<nimla::ui::ScopedMessageBoxSink> sink;
    std::unique_ptr<nimla::CalibManagerDialog> window;
};

World& TheWorld()
{
    static World w;
    return w;
}

bool Ready(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.window) {
        state.SkipWithError("the window did not come up");
        return false;
    }
    return true;
}

void BM_ButtonPressToExtShow(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    for (auto _ : state)
        w.window->OnFunctionButton(1001);
    if (!w.boxes.Requests().empty())
        state.SkipWithError("the press showed a message box");
}
BENCHMARK(BM_ButtonPressToExtShow)->Unit(benchmark::kMicrosecond);

void BM_RawLoadLookupCall(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string path = TheWorld().station->ComponentFile("Brannoc.cal");
    using Show = std::int32_t (*)(std::intptr_t, nimla::ComponentRect);
    for (auto _ : state) {
        nimla::platform::LibraryHandle h = nimla::platform::OpenLibrary(path.c_str());
        auto show = reinterpret_cast<Show>(nimla::platform::FindSymbol(h, "ExtShow"));
        benchmark::DoNotOptimize(show(1, nimla::ComponentRect{0, 0, 640, 480}));
        nimla::platform::CloseLibrary(h);
    }
}
BENCHMARK(BM_RawLoadLookupCall)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

// One press with the component's call log on: the press must reach ExtShow.
bool PressReachesExtShow(World& w)
{
    const std::string log = w.station->Root() + "/calls.log";
    setenv("NIMLA_PROCESS_CALL_LOG", log.c_str(), 1);
    w.window->OnFunctionButton(1001);
    unsetenv("NIMLA_PROCESS_CALL_LOG");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(log.c_str());
    return text.str().find("ExtShow\n") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv)
{
    World& w = TheWorld();
    w.station = std::make_unique<BenchStation>(
        NIMLA_BENCH_COMPONENT,
        nimla::bench::BenchDeviceLibraries{NIMLA_BENCH_SERIAL, NIMLA_BENCH_INVERTER, NIMLA_BENCH_BENCH,
                                           NIMLA_BENCH_SMOKE_BENCH});
    unsetenv("NIMLA_PROCESS_CALL_LOG");
    unsetenv("NIMLA_DEVICE_CALL_LOG");
    static int qtArgc = 1;
    static char name[] = "app_press_bench";
    static char* qtArgv[] = {name, nullptr};
    w.app = std::make_unique<QApplication>(qtArgc, qtArgv);
    nimla::ui::InstallFontSubstitutions();
    w.sink = std::make_unique<nimla::ui::ScopedMessageBoxSink>(&w.boxes);
    w.window = std::make_unique<nimla::CalibManagerDialog>(std::vector<std::string>{
        "NimlaCalibManager", "-1", "0", "0", "800", "600", "3", "demo", "D01"});
    if (!w.window->InitWindow() || !w.boxes.Requests().empty() || !PressReachesExtShow(w)) {
        std::fprintf(stderr, "press bench: the window did not come up, or a press does not reach ExtShow\n");
        w.window.reset();
    }
    if (w.window)
        w.window->show();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto press = reporter.perIteration.find("BM_ButtonPressToExtShow");
    const auto raw = reporter.perIteration.find("BM_RawLoadLookupCall");
    if (press != reporter.perIteration.end() && raw != reporter.perIteration.end())
        std::printf("button press -> ExtShow vs raw load + look-up + call: ratio %.2fx   (target <= 1.3x)\n",
                    press->second / raw->second);
    std::fflush(stdout);
    w.window.reset();
    w.sink.reset();
    w.app.reset();
    benchmark::Shutdown();
    return 0;
}
