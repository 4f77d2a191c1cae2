// Start-up of the manager against a bare dialog, as whole processes: the time
// from starting the program to its window's first finished paint, and the
// peak resident set size at that moment.
//
//   app_startup_bench [rounds]
//
// The manager child runs the program's own application object and main
// window (a placed start on a station of the benchmark's own); the baseline
// is the separate program app_startup_baseline (BareStartup.cpp says what it
// shows and why it is the same first paint minus ours). Rounds alternate the
// two; medians are compared.
//
// A third child is the same manager child under its supervisor, as a normal
// start runs it: its baseline is the manager child alone (NIMLA_SUPERVISE=0),
// the same window process minus the supervisor's process, fork and exec, and
// pipes in front of it; the difference of the medians is what supervision
// adds to a start.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CalibManagerApp.h"
#include "bench/app/BenchStation.h"
#include "mainwindow/DialogTemplate.h"
#include "mainwindow/NimlaCalibManagerDlg.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Reports the first paint once it has been drawn, then ends the process at
// once: teardown is not start-up.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("painted %ld\n", usage.ru_maxrss);
                std::fflush(stdout);
                _exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

class BenchManagerApp final : public nimla::CalibManagerApp {
protected:
    std::unique_ptr<QDialog> CreateMainWindow(std::vector<std::string> gbkArguments) override
    {
        auto window = std::make_unique<nimla::CalibManagerDialog>(std::move(gbkArguments));
        window->installEventFilter(&firstPaint_);
        return window;
    }
    void DeliverStationMessage(QDialog& window, std::uint32_t message, std::intptr_t wParam,
                               std::intptr_t lParam) override
    {
        static_cast<nimla::CalibManagerDialog&>(window).OnStationMessage(message, wParam, lParam);
    }

private:
    FirstPaint firstPaint_;
};

int RunManagerChild(char* argv0)
{
    char* args[] = {argv0,         const_cast<char*>("-1"),   const_cast<char*>("0"),
                    const_cast<char*>("0"),   const_cast<char*>("800"), const_cast<char*>("600"),
                    const_cast<char*>("3"),   const_cast<char*>("demo"), const_cast<char*>("D01"),
                    nullptr};
    BenchManagerApp app;
    return app.Run(9, args);
}

struct Sample {
    double ms = 0;
    long rssKiB = 0;
};

// Marks the benchmark's own program as a manager child: the supervisor starts
// the window again with the manager's command line, not the benchmark's.
constexpr const char* kChildVariable = "NIMLA_STARTUP_BENCH_CHILD";

enum class Child { Bare, Manager, Supervised };

std::vector<std::string> ChildEnvironment(Child child)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "NIMLA_SUPERVISE=", 16) != 0 &&
            std::strncmp(*e, kChildVariable, std::strlen(kChildVariable)) != 0)
            env.emplace_back(*e);
    if (child != Child::Bare)
        env.push_back(std::string(kChildVariable) + "=1");
    if (child == Child::Manager)
        env.emplace_back("NIMLA_SUPERVISE=0");
    return env;
}

// One child from spawn to its report.
bool Measure(const char* program, Child child, Sample* out)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char* args[] = {const_cast<char*>(program), nullptr};
    std::vector<std::string> envText = ChildEnvironment(child);
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, args, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    char line[128] = {};
    std::size_t used = 0;
    while (used + 1 < sizeof line) {
        const ssize_t n = read(pipeFds[0], line + used, sizeof line - 1 - used);
        if (n <= 0)
            break;
        used += static_cast<std::size_t>(n);
        if (std::memchr(line, '\n', used) != nullptr)
            break;
    }
    const Clock::time_point end = Clock::now();
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long rss = 0;
    if (std::sscanf(line, "painted %ld", &rss) != 1)
        return false;
    out->ms = std::chrono::duration<double, std::milli>(end - start).count();
    out->rssKiB = rss;
    return true;
}

template <typename T>
T Median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv(kChildVariable) != nullptr)
        return RunManagerChild(argv[0]);

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    nimla::bench::BenchStation station(NIMLA_BENCH_COMPONENT,
                                       {NIMLA_BENCH_SERIAL, NIMLA_BENCH_INVERTER, NIMLA_BENCH_BENCH,
                                        NIMLA_BENCH_SMOKE_BENCH});
    const char* const kBaseline = NIMLA_BENCH_BASELINE;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = '\0';

    std::vector<double> managerMs, bareMs, supervisedMs;
    std::vector<long> managerRss, bareRss;
    Sample s;
    // One of each first, unmeasured: the file cache is warm for all.
    if (!Measure(self, Child::Manager, &s) || !Measure(kBaseline, Child::Bare, &s) ||
        !Measure(self, Child::Supervised, &s)) {
        std::fprintf(stderr, "startup bench: a child did not report its first paint\n");
        return 1;
    }
    for (int i = 0; i < rounds; ++i) {
        if (!Measure(self, Child::Manager, &s))
            return 1;
        managerMs.push_back(s.ms);
        managerRss.push_back(s.rssKiB);
        if (!Measure(kBaseline, Child::Bare, &s))
            return 1;
        bareMs.push_back(s.ms);
        bareRss.push_back(s.rssKiB);
        if (!Measure(self, Child::Supervised, &s))
            return 1;
        supervisedMs.push_back(s.ms);
    }
    const double m = Median(managerMs), b = Median(bareMs), sup = Median(supervisedMs);
    const double mr = Median(managerRss) / 1024.0, br = Median(bareRss) / 1024.0;
    std::printf("start-up to first paint (%d rounds, %zu template controls, medians)\n", rounds,
                nimla::MainWindowTemplate().controls.size());
    std::printf("  manager %8.1f ms   bare dialog %8.1f ms   ratio %.2fx   (target <= 1.10x)\n", m, b, m / b);
    std::printf("the supervisor in front of the window process (a normal start)\n");
    std::printf("  supervised %8.1f ms   window process alone %8.1f ms   added %+.1f ms (%.2fx)\n", sup, m, sup - m,
                sup / m);
    std::printf("peak RSS at first paint\n");
    std::printf("  manager %8.1f MiB  bare dialog %8.1f MiB  difference %+.1f MiB   (target <= +8 MiB)\n", mr, br,
                mr - br);
    return 0;
}
