#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nimla {

// The supervising process: the program in its second role. It starts the
// manager's window process with the same command line, waits on it, and
// when it ends abnormally makes the bench safe, reports the end in the fault
// log (naming the component the window was calling, when it was inside one)
// and starts it again.
//
// Normal end: the manager wrote its end mark (its window's modal run
// returned), or it exited before its window served (the system's own end of
// a start-up, SysENV missing); the supervisor then ends with the manager's
// status. Every other end is abnormal: killed by a signal (SIGKILL, abort()'s
// SIGABRT, a fault outside every guard), an exit without the end mark once
// the window served, whatever the status (a component's exit(), even
// exit(0)), or the restart status after an unsafe fault the window handed over.
//
// After an abnormal end the new manager is handed, over a private pipe, a
// notice for the operator and, when the ended one asked for it on a plain
// start, the operator's login record; otherwise a plain start asks for the
// login again. After kRestartLimit abnormal ends within kRestartWindow it
// stops and says so (standard error, the fault log, tellOperator).
//
// Termination requests (SIGTERM, SIGINT, SIGHUP) go on to the manager; its
// end is then final. Should the supervisor itself be killed, the manager is
// killed with it (the line's program knows only the supervisor's id).
class Supervisor {
public:
    static constexpr int kRestartLimit = 3;
    static constexpr int kRestartWindowSeconds = 60;

    // arguments: the process's own, position 0 included, unchanged.
    // markHeld: this process holds the single-instance mark for the manager.
    Supervisor(std::vector<std::string> arguments, bool markHeld);

    // Called with a GBK text when the restarts stop (a message box where a
    // display is there).
    void SetOperatorNotice(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }

    // The supervisor's exit status; nullopt when not even the first manager
    // could be started (the caller then runs the window itself).
    std::optional<int> Run();

private:
    bool PlacedStart() const { return arguments_.size() >= 6; }
    void ReportAbnormalEnd(const std::string& line);

    std::vector<std::string> arguments_;
    bool markHeld_;
    std::function<void(const std::string&)> tell_;
};

}  // namespace nimla
