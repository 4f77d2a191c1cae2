// One press of the torque calibration button (1001) on the real, shown main
// window, against its baseline: the same mouse press and release through the
// toolkit (QTest::mouseClick) on a button of a bare, shown dialog whose
// handler makes the same outside calls directly through pointers looked up
// beforehand, as the manager's bindings hold theirs: SysENV's GetVers for the
// component, the serial port set and opened, the inverter opened and its rate
// set, the component file opened, every name of the component's slot table
// looked up (the binding the component contract asks of the loader, ExtShow
// among them), ExtShow called, the file freed, the ports closed. What is left
// between the two is ours: the device preparation's settings splits, the slot
// table and its guards, the button column, labels, status line and log box.
//
// Two figures. To the screen: from the press to ExtShow entered (the
// component stamps the clock there), what the operator waits for. Complete:
// from the press to ExtShow returned and the events the press posted
// delivered (the repaints among them), so what the window leaves for later is
// counted too. Both sides run in the same iteration, in turns.
//
// Both run on a station of the benchmark's own with the test tree's device
// libraries, which open any port at once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/app/BenchStation.h"
#include "components/ComponentRect.h"
#include "components/ComponentSlots.h"
#include "devices/SerialSettings.h"
#include "mainwindow/NimlaCalibManagerDlg.h"
#include "platform/DynamicLibrary.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"

using Clock = std::chrono::steady_clock;

namespace {

Clock::time_point screenUpAt;
long screensUp = 0;

}  // namespace

// Called by the press component as ExtShow is entered.
extern "C" __attribute__((visibility("default"))) void NimlaBenchScreenUp()
{
    screenUpAt = Clock::now();
    ++screensUp;
}

namespace {

using nimla::bench::BenchStation;

// The baseline's outside entry points, looked up once as the manager's
// bindings look theirs up at start-up.
struct OutsideCalls {
    std::int32_t (*getVers)(const char*, char*) = nullptr;
    void (*setSerial)(const char*, std::int32_t, std::int32_t, std::int32_t, const char*) = nullptr;
    void (*openSerial)() = nullptr;
    void (*closeSerial)() = nullptr;
    std::int32_t (*openFreb)(const char*) = nullptr;
    std::int32_t (*sendFreb)(float) = nullptr;
    void (*closeFreb)() = nullptr;

    template <typename T>
    static bool Find(nimla::platform::LibraryHandle library, const char* name, T& entry)
    {
        entry = reinterpret_cast<T>(nimla::platform::FindSymbol(library, name));
        return entry != nullptr;
    }
    bool Bind()
    {
        auto sysEnv = nimla::platform::OpenLibrary(NIMLA_STANDIN_SYSENV_DIR "/SysENV.dll");
        auto serial = nimla::platform::OpenLibrary(NIMLA_BENCH_SERIAL);
        auto inverter = nimla::platform::OpenLibrary(NIMLA_BENCH_INVERTER);
        return Find(sysEnv, "GetVers", getVers) && Find(serial, "SetSerial", setSerial) &&
               Find(serial, "OpenSerial", openSerial) && Find(serial, "CloseSerial", closeSerial) &&
               Find(inverter, "OpenFreb", openFreb) && Find(inverter, "SendFreb", sendFreb) &&
               Find(inverter, "CloseFreb", closeFreb);
    }
};

struct World {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchStation> station;
    nimla::ui::RecordingMessageBoxes boxes;
    std::unique_ptr<nimla::ui::ScopedMessageBoxSink> sink;
    std::unique_ptr<nimla::CalibManagerDialog> window;
    QPushButton* torqueButton = nullptr;
    OutsideCalls outside;
    std::unique_ptr<QDialog> bare;
    QPushButton* bareButton = nullptr;
};

World& TheWorld()
{
    static World w;
    return w;
}

bool Ready(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.window || !w.bareButton) {
        state.SkipWithError("the window did not come up, or the bare dialog's outside calls were not found");
        return false;
    }
    return true;
}

// What a press posted, and what those events posted in turn (a control that
// compares its look when the loop turns asks for its repaint then).
void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

double Microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

struct PressFigures {
    double toScreen = 0;
    double complete = 0;
};

// One press; false when it did not reach ExtShow.
bool Press(QPushButton* button, PressFigures& sum)
{
    const long before = screensUp;
    const Clock::time_point t0 = Clock::now();
    QTest::mouseClick(button, Qt::LeftButton);
    DeliverPosted();
    const Clock::time_point t1 = Clock::now();
    if (screensUp != before + 1)
        return false;
    sum.toScreen += Microseconds(screenUpAt - t0);
    sum.complete += Microseconds(t1 - t0);
    return true;
}

PressFigures ours;
PressFigures bare;

void BM_PressSideBySide(benchmark::State& state)
{
    if (!Ready(state))
        return;
    World& w = TheWorld();
    PressFigures o, b;
    bool oursFirst = false;
    bool reached = true;
    for (auto _ : state) {
        if (oursFirst)
            reached = Press(w.torqueButton, o) && Press(w.bareButton, b);
        else
            reached = Press(w.bareButton, b) && Press(w.torqueButton, o);
        if (!reached)
            break;
        oursFirst = !oursFirst;
    }
    if (!reached) {
        state.SkipWithError("a press did not reach ExtShow");
        return;
    }
    if (!w.boxes.Requests().empty()) {
        state.SkipWithError("a press showed a message box");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    ours = {o.toScreen / n, o.complete / n};
    bare = {b.toScreen / n, b.complete / n};
    state.counters["ours_screen_us"] = ours.toScreen;
    state.counters["bare_screen_us"] = bare.toScreen;
    state.counters["ours_complete_us"] = ours.complete;
    state.counters["bare_complete_us"] = bare.complete;
}
BENCHMARK(BM_PressSideBySide)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The bare dialog's handler: the press's outside calls, nothing of ours.
void MakeBareDialog(World& w)
{
    w.bare = std::make_unique<QDialog>();
    w.bare->resize(800, 600);
    w.bareButton = new QPushButton(QStringLiteral("1001"), w.bare.get());
    w.bareButton->setGeometry(10, 10, 165, 37);
    const std::string component = w.station->ComponentFile("Brannoc.cal");
    QObject::connect(w.bareButton, &QPushButton::clicked, w.bare.get(), [&w, component] {
        const OutsideCalls& o = w.outside;
        char version[1024] = {};
        benchmark::DoNotOptimize(o.getVers(component.c_str(), version));
        o.setSerial("COM6", 9600, 8, 1, "NONE");
        o.openSerial();
        o.openFreb("COM7");
        benchmark::DoNotOptimize(o.sendFreb(50.0f));
        using Show = std::int32_t (*)(std::intptr_t, nimla::ComponentRect);
        nimla::platform::LibraryHandle h = nimla::platform::OpenLibrary(component.c_str());
        // Each distinct export name once, as the binding asks the loader.
        Show show = nullptr;
        for (int k = 0; k < nimla::kComponentSlotCount; ++k) {
            if (nimla::kFirstSlotWithSameName.of[k] != k)
                continue;
            void* entry = nimla::platform::FindSymbol(h, nimla::kComponentSlots[k].exportName);
            benchmark::DoNotOptimize(entry);
            if (std::strcmp(nimla::kComponentSlots[k].exportName, "ExtShow") == 0)
                show = reinterpret_cast<Show>(entry);
        }
        if (show != nullptr)
            benchmark::DoNotOptimize(show(1, nimla::ComponentRect{0, 0, 640, 480}));
        nimla::platform::CloseLibrary(h);
        o.closeSerial();
        o.closeFreb();
    });
    w.bare->show();
}

}  // namespace

int main(int argc, char** argv)
{
    World& w = TheWorld();
    w.station = std::make_unique<BenchStation>(
        NIMLA_BENCH_COMPONENT,
        nimla::bench::BenchDeviceLibraries{NIMLA_BENCH_SERIAL, NIMLA_BENCH_INVERTER, NIMLA_BENCH_BENCH,
                                           NIMLA_BENCH_SMOKE_BENCH});
    unsetenv("NIMLA_DEVICE_CALL_LOG");
    static int qtArgc = 1;
    static char name[] = "app_press_bench";
    static char* qtArgv[] = {name, nullptr};
    w.app = std::make_unique<QApplication>(qtArgc, qtArgv);
    nimla::ui::InstallFontSubstitutions();
    w.sink = std::make_unique<nimla::ui::ScopedMessageBoxSink>(&w.boxes);
    w.window = std::make_unique<nimla::CalibManagerDialog>(std::vector<std::string>{
        "NimlaCalibManager", "-1", "0", "0", "800", "600", "3", "demo", "D01"});
    if (!w.window->InitWindow() || !w.boxes.Requests().empty()) {
        std::fprintf(stderr, "press bench: the window did not come up\n");
        w.window.reset();
    }
    if (w.window) {
        w.window->show();
        w.torqueButton = w.window->findChild<QPushButton*>(QStringLiteral("control1001"));
        if (w.torqueButton == nullptr || !w.torqueButton->isEnabled()) {
            std::fprintf(stderr, "press bench: button 1001 is not there or not enabled\n");
            w.window.reset();
        }
    }
    if (w.outside.Bind())
        MakeBareDialog(w);
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (ours.toScreen > 0 && bare.toScreen > 0) {
        std::printf("button press -> ExtShow entered vs the same press on a bare dialog making the same outside "
                    "calls: %.2fx (%.0f vs %.0f us; target <= 1.2x)\n",
                    ours.toScreen / bare.toScreen, ours.toScreen, bare.toScreen);
        std::printf("button press -> ExtShow returned and the posted events delivered, the same comparison: "
                    "%.2fx (%.0f vs %.0f us)\n",
                    ours.complete / bare.complete, ours.complete, bare.complete);
    }
    std::fflush(stdout);
    w.window.reset();
    w.bare.reset();
    w.sink.reset();
    w.app.reset();
    benchmark::Shutdown();
    return 0;
}
