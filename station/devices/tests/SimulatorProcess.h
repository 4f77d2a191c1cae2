#pragma once
#include <string>
#include <sys/types.h>

// The real bench simulator as a child process of a test: started with its own
// state directory, waited for until it has written its port map, stopped with
// SIGTERM (or killed outright to play a simulator that vanished).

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
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// Reads key of [Bench] in dir/bench-state.ini ("" when absent).
std::string BenchState(const std::string& dir, const std::string& key);
// Polls BenchState until it equals want or about two seconds pass.
bool WaitForBenchState(const std::string& dir, const std::string& key, const std::string& want);

}  // namespace nimla::station::testing
