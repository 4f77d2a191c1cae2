// The bench simulator: one process standing in for the dynamometer, the
// inverter, the analyser bench and the smoke meter of a test station, each on
// a pseudo-terminal of its own. See README.md in this folder for the line
// protocol, the port map and the state file.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

#include "station/simulator/BenchModel.h"
#include "station/simulator/PseudoTerminal.h"

namespace {

using nimla::station::BenchDevice;
using nimla::station::BenchModel;
using nimla::station::PseudoTerminal;

// The one thing the signal handler touches, of the type a handler may portably write. Run() looks
// at it once per round and WriteState() reports it as Running.
volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int)
{
    g_stop = 1;
}

// One device with its terminal and the port names that lead to it. The terminal can be neither
// copied nor moved, so it sits behind a pointer that lets the vector move its lines. pending holds
// the bytes after the last line feed until the rest of the request arrives.
struct Line {
    BenchDevice device;
    const char* label;
    std::vector<std::string> portNames;
    std::unique_ptr<PseudoTerminal> pty;
    std::string pending;
};

// Writes a neighbouring file and renames it over the target, so a reader finds either the old
// content or the new, not half of it.
bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << content;
        // Pushes the buffered text out now, so that a full disk shows in the check below and not
        // unnoticed in the destructor.
        out.flush();
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: nimla-bench-sim --dir DIR [--dyno COM6] [--inverter COM7] [--analyser COM3]...\n"
                 "                       [--smoke COM5] [--exit-with-parent]\n"
                 "Writes DIR/ports.ini (port map) and DIR/bench-state.ini; stops on SIGTERM or SIGINT.\n");
}

// Ties the model to the terminals: Run() gathers request lines, Handle() answers them and
// WriteState() publishes the result. It keeps a reference to the caller's lines, which must
// outlive it and be open before WritePortMap() or Run().
class Simulator {
public:
    Simulator(std::string dir, std::vector<Line>& lines) : dir_(std::move(dir)), lines_(lines) {}

    // Seconds since construction on the steady clock, so setting the system time does not make the
    // bench jump.
    double Now() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    // Gives each port name an entry of its own; two names of one device point to the same slave
    // path.
    bool WritePortMap()
    {
        std::string text = "; written by the bench simulator; removed when it stops\n[Ports]\n";
        for (const Line& line : lines_)
            for (const std::string& name : line.portNames)
                text += name + "=" + line.pty->SlavePath() + "\n";
        text += "[Simulator]\nPid=" + std::to_string(::getpid()) + "\n";
        return WriteFileAtomically(dir_ + "/ports.ini", text);
    }

    void WriteState()
    {
        // One reading of the clock serves both the lock and the speed. Asking for the speed also
        // moves the model forward.
        const double now = Now();
        char text[512];
        std::snprintf(text, sizeof text,
                      "[Bench]\nLift=%s\nEmergencyStop=%d\nRate=%.1f\nSpeed=%.1f\nRequests=%lu\nRunning=%d\n",
                      model_.LiftUp() ? "UP" : "DOWN", model_.EmergencyStopLatched(now) ? 1 : 0, model_.Rate(),
                      model_.Speed(now), requests_, g_stop ? 0 : 1);
        // Skips the write while nothing shown has changed. The request count is part of the text,
        // so a round with requests rewrites the file.
        if (text != lastState_) {
            WriteFileAtomically(dir_ + "/bench-state.ini", text);
            lastState_ = text;
        }
    }

    void Handle(Line& line, const std::string& request)
    {
        const double now = Now();
        // Taken before the request runs, so that the log below shows changes only: a second
        // emergency stop while the first is still latched prints nothing.
        const bool liftBefore = model_.LiftUp();
        const double rateBefore = model_.Rate();
        const bool estopBefore = model_.EmergencyStopLatched(now);
        const std::string answer = model_.Answer(line.device, request, now);
        ++requests_;
        std::string out = answer + "\n";
        // The master is non-blocking; a library that stopped reading must not stall the bench.
        const ssize_t n = ::write(line.pty->MasterFd(), out.data(), out.size());
        (void)n;
        if (model_.LiftUp() != liftBefore)
            std::printf("lift %s\n", model_.LiftUp() ? "UP" : "DOWN");
        if (!estopBefore && model_.EmergencyStopLatched(now))
            std::printf("emergency stop\n");
        if (model_.Rate() != rateBefore)
            std::printf("rate %.1f\n", model_.Rate());
        if (answer.rfind("ERR", 0) == 0)
            std::printf("refused on %s: \"%s\" -> %s\n", line.label, request.c_str(), answer.c_str());
        // A redirected stdout is block-buffered; without the flush a log reader would see events
        // late.
        std::fflush(stdout);
    }

    void Run()
    {
        std::vector<pollfd> fds(lines_.size());
        while (!g_stop) {
            for (std::size_t i = 0; i < lines_.size(); ++i)
                fds[i] = pollfd{lines_[i].pty->MasterFd(), POLLIN, 0};
            // The 200 ms limit keeps the state file following a coasting roller or an expiring
            // lock without any request, and bounds the wait when a signal arrives just before
            // poll.
            const int ready = ::poll(fds.data(), fds.size(), 200);
            // An interrupted poll is no failure: the loop below is skipped as ready is negative,
            // and the while condition then sees g_stop.
            if (ready < 0 && errno != EINTR)
                break;
            for (std::size_t i = 0; ready > 0 && i < lines_.size(); ++i) {
                if ((fds[i].revents & POLLIN) == 0)
                    continue;
                char buffer[512];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0)
                    continue;
                Line& line = lines_[i];
                line.pending.append(buffer, static_cast<std::size_t>(n));
                std::size_t lf;
                // A read may bring several requests or part of one: "PING\r\nRE" answers PING and
                // leaves "RE" for the next read.
                while ((lf = line.pending.find('\n')) != std::string::npos) {
                    std::string request = line.pending.substr(0, lf);
                    line.pending.erase(0, lf + 1);
                    if (!request.empty() && request.back() == '\r')
                        request.pop_back();
                    if (!request.empty())
                        Handle(line, request);
                }
                // Bytes that come without a line feed are dropped past this size, so pending
                // cannot grow without limit.
                if (line.pending.size() > 4096)
                    line.pending.clear();
            }
            WriteState();
        }
    }

private:
    std::string dir_;
    std::vector<Line>& lines_;
    BenchModel model_;
    unsigned long requests_ = 0;
    std::string lastState_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

int main(int argc, char** argv)
{
    std::string dir;
    std::vector<Line> lines;
    // Finds the device's line or adds it, so a repeated option adds a port name to the same
    // terminal. The reference holds only until the next push_back; the callers use it at once.
    auto lineFor = [&lines](BenchDevice device, const char* label) -> Line& {
        for (Line& l : lines)
            if (l.device == device)
                return l;
        lines.push_back(Line{device, label, {}, std::make_unique<PseudoTerminal>(), {}});
        return lines.back();
    };
    bool exitWithParent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--dir" && hasValue)
            dir = argv[++i];
        else if (arg == "--dyno" && hasValue)
            lineFor(BenchDevice::Dynamometer, "dynamometer").portNames.push_back(argv[++i]);
        else if (arg == "--inverter" && hasValue)
            lineFor(BenchDevice::Inverter, "inverter").portNames.push_back(argv[++i]);
        else if (arg == "--analyser" && hasValue)
            lineFor(BenchDevice::Analyser, "analyser bench").portNames.push_back(argv[++i]);
        else if (arg == "--smoke" && hasValue)
            lineFor(BenchDevice::SmokeMeter, "smoke meter").portNames.push_back(argv[++i]);
        else if (arg == "--exit-with-parent")
            exitWithParent = true;
        else {
            // An option whose value is missing ends here too, as its branch asks for hasValue.
            Usage();
            return 2;
        }
    }
    if (dir.empty() || lines.empty()) {
        Usage();
        return 2;
    }
    if (exitWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl sends no signal any more; being a child of process 1
        // already shows that.
        if (::getppid() == 1)
            return 0;
    }

    struct sigaction stop{};
    stop.sa_handler = OnStopSignal;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // The port map needs the slave paths, so every terminal is opened before it is written.
    for (Line& line : lines) {
        std::string error;
        if (!line.pty->Open(error)) {
            std::fprintf(stderr, "nimla-bench-sim: %s: %s\n", line.label, error.c_str());
            return 1;
        }
    }
    Simulator simulator(dir, lines);
    // State first, then the map: a program that waits for the map does not get ahead of the state
    // file.
    simulator.WriteState();
    if (!simulator.WritePortMap()) {
        std::fprintf(stderr, "nimla-bench-sim: cannot write %s/ports.ini: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    for (const Line& line : lines)
        for (const std::string& name : line.portNames)
            std::printf("port %s %s = %s\n", line.label, name.c_str(), line.pty->SlavePath().c_str());
    std::printf("ready\n");
    std::fflush(stdout);

    simulator.Run();

    // The pseudo-terminal names are handed back to the system and may soon name
    // somebody's terminal: the map must not outlive them.
    std::remove((dir + "/ports.ini").c_str());
    // After a stop signal Running has turned from 1 to 0, so the text differs and is written once
    // more.
    simulator.WriteState();
    std::printf("stopped\n");
    std::fflush(stdout);
    return 0;
}
