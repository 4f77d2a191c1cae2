#pragma once
#include <string>

// The real bench simulator for a test. On Linux it is a child process of the
// test: started with its own state directory, waited for until it has written
// its port map, stopped with SIGTERM (or killed outright to play a simulator
// that vanished). Under Wine the simulator is a Linux program the test cannot
// start or signal: the test's wrapper script starts a fresh one for each case,
// links the prefix's COM ports to its lines and names its directory in
// NIMLA_TEST_BENCH_DIR; Start then only waits for that simulator's map, and
// Kill asks the wrapper for SIGKILL through a file in that directory.

namespace nimla::station::testing {

class SimulatorProcess {
public:
    SimulatorProcess() = default;
    ~SimulatorProcess() { Stop(); }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Starts `program --dir dir --exit-with-parent <args>`; true once it said "ready".
    bool Start(const std::string& program, const std::string& dir, const std::string& args);
    // SIGTERM and wait; returns the exit status (-1 when not running).
    int Stop();
    void Kill();
    // Whether Stop reaches the simulator on this system.
    static bool CanStop();
    // Whether a status from Stop says the simulator ended by itself with 0.
    static bool EndedCleanly(int status);

private:
    long pid_ = -1;
    int output_ = -1;
};

// A fresh directory for one test's bench (under Wine: the wrapper's).
std::string MakeBenchDir();
void RemoveBenchDir(const std::string& dir);
// Sets (value not null) or removes an environment setting of this process.
void SetEnvironment(const char* name, const char* value);

// A line nobody answers on, for the read deadline: a pseudo-terminal pair of
// the test's own on Linux; under Wine COM9, which the wrapper links to a
// pseudo-terminal whose other side only records what arrives.
class SilentLine {
public:
    SilentLine() = default;
    ~SilentLine();
    SilentLine(const SilentLine&) = delete;
    SilentLine& operator=(const SilentLine&) = delete;

    bool Open(const std::string& benchDir);
    const std::string& PortName() const { return portName_; }
    // Everything that reached the other side so far.
    std::string Received();

private:
    std::string portName_;
    std::string benchDir_;
    int master_ = -1;
};

// Reads key of [Bench] in dir/bench-state.ini ("" when absent).
std::string BenchState(const std::string& dir, const std::string& key);
// Polls BenchState until it equals want or about two seconds pass.
bool WaitForBenchState(const std::string& dir, const std::string& key, const std::string& want);

}  // namespace nimla::station::testing
