/*
 * Runs the manager as a child process in a loop and decides after each end whether to stop or
 * start it again. Two pipes join the processes: the child reports its progress on one, and a
 * restarted child reads its notice and any kept login from the other. An end is judged from the
 * process status together with the marks read from the report pipe. After an abnormal end the
 * bench is dealt with first, and only then is the next start prepared.
 */
#include "app/Supervisor.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>

#include "app/BenchSafety.h"
#include "app/ManagerHandoff.h"
#include "manager/FaultReport.h"
#include "platform/Process.h"

namespace nimla {

namespace {

// Long enough for the four device libraries' answer deadlines; a library
// that hangs past it cannot keep the manager from coming back.
constexpr unsigned kBenchSafetyTimeoutMs = 15000;

}  // namespace

Supervisor::Supervisor(std::vector<std::string> arguments, bool markHeld)
    : arguments_(std::move(arguments)), markHeld_(markHeld)
{
}

// Blocks until the isolated role finishes or its time runs out, which delays the restart by as
// much. The line is logged here only when the role fails; otherwise it has been passed to the role
// as its argument.
void Supervisor::ReportAbnormalEnd(const std::string& line)
{
    if (!platform::RunIsolatedRole(kBenchSafetyRole, line, kBenchSafetyTimeoutMs))
        AppendFaultLogLine(nullptr, line + "; the bench could not be made safe through the device libraries");
}

std::optional<int> Supervisor::Run()
{
    using Clock = std::chrono::steady_clock;
    const char* program = arguments_.empty() ? "NimlaCalibManager" : arguments_[0].c_str();
    const char* kind = PlacedStart() ? "placed start" : "plain start";
    // Kept outside the loop with handoff and first, because these three carry over from one
    // manager to the next.
    std::deque<Clock::time_point> abnormalEnds;
    std::string handoff;
    bool first = true;

    for (;;) {
        platform::Handle reportRead = platform::kNoHandle, reportWrite = platform::kNoHandle;
        platform::Handle handoffRead = platform::kNoHandle, handoffWrite = platform::kNoHandle;
        // Before the first start the caller can still fall back to nullopt; after that a manager
        // has already run, so the failure becomes exit status 1.
        if (!platform::MakePipe(reportRead, reportWrite))
            return first ? std::nullopt : std::optional<int>(1);
        platform::StartOptions options;
        options.endWithParent = true;
        options.environment.emplace_back(kSupervisorPipeVariable, std::to_string(reportWrite));
        options.environment.emplace_back(kMarkHeldVariable, markHeld_ ? "1" : "0");
        options.inheritedHandles.push_back(reportWrite);
        // The hand-over is written whole before the start (far below a pipe's
        // capacity), so nothing here ever waits on the new manager.
        if (!handoff.empty() && platform::MakePipe(handoffRead, handoffWrite)) {
            platform::WriteAll(handoffWrite, handoff.data(), handoff.size());
            platform::ClosePipeEnd(handoffWrite);
            options.environment.emplace_back(kHandoffPipeVariable, std::to_string(handoffRead));
            options.inheritedHandles.push_back(handoffRead);
        }
        // The encoded text may hold a login record, so it is overwritten before being cleared. It
        // is used up even when no pipe could be made; the manager then starts without a notice or
        // login.
        std::fill(handoff.begin(), handoff.end(), '\0');
        handoff.clear();

        const platform::ProcessId child = platform::StartThisProgram(arguments_, options);
        // The parent must give up its copy of the write end, or the report pipe would never reach
        // end of file after the child is gone.
        platform::ClosePipeEnd(reportWrite);
        platform::ClosePipeEnd(handoffRead);
        if (child < 0) {
            platform::ClosePipeEnd(reportRead);
            if (first)
                return std::nullopt;
            std::fprintf(stderr, "%s: the manager could not be started again\n", program);
            AppendFaultLogLine(nullptr, "supervisor: the manager could not be started again");
            return 1;
        }
        first = false;
        // Repeated for each child, since every restart brings a new process id.
        platform::PassOnTerminationRequests(child);
        ManagerReportReader reader;
        // A reader belongs to one child only, so marks left by an ended manager cannot colour the
        // verdict on its successor.
        const platform::ProcessEnd end = platform::WaitForProcess(
            child, reportRead, [&reader](const char* bytes, std::size_t size) { reader.Feed(bytes, size); });
        platform::ClosePipeEnd(reportRead);
        ManagerReport report = reader.Report();
        // An exit before the window served is the program's own end of its
        // start-up (SysENV missing ends it with -1, as on the stations);
        // starting it again would only repeat it.
        if (report.ended || (end.exited && !report.serving && !report.restart))
            return platform::ProcessEndStatus(end);

        const Clock::time_point now = Clock::now();
        abnormalEnds.push_back(now);
        // Ends older than the window drop out before counting. Ends at 0, 30 and 59 s make three
        // and reach the limit; at 0, 30 and 61 s the first is dropped and the manager is started
        // again.
        while (!abnormalEnds.empty() && now - abnormalEnds.front() > std::chrono::seconds(kRestartWindowSeconds))
            abnormalEnds.pop_front();
        const bool requested = platform::TerminationRequested();
        const bool limit = static_cast<int>(abnormalEnds.size()) >= kRestartLimit;

        // Where the window was: an abort(), a thread's fault or an exit()
        // inside a component reaches no guard, so only the call marks tell.
        const std::string& library = report.callingLibrary;
        const std::string endText = platform::ProcessEndText(end);
        std::string line = std::string("supervisor: manager (") + kind + ") ended abnormally: " + endText;
        if (!library.empty())
            line += " library=" + library;
        if (report.restart)
            line += ", after the unsafe fault it reported";
        // A request takes precedence over the limit, here and in the returns below, so the
        // operator's message about stopped restarts is not shown for an end that was asked for.
        if (requested)
            line += "; ended on request, not started again";
        else if (limit)
            line += "; " + std::to_string(kRestartLimit) + " abnormal ends within " +
                    std::to_string(kRestartWindowSeconds) + " s, not started again";
        // Comes before every way out below, so the bench is handled after the last abnormal end as
        // well as before a restart.
        ReportAbnormalEnd(line);

        // A request that came while the bench was made safe is as final.
        if (requested || platform::TerminationRequested()) {
            std::fprintf(stderr, "%s: the manager ended on request (%s)\n", program, endText.c_str());
            return platform::ProcessEndStatus(end);
        }
        if (limit) {
            std::fprintf(stderr,
                         "%s: the manager ended abnormally %d times within %d s (last: %s); not starting it again\n",
                         program, kRestartLimit, kRestartWindowSeconds, endText.c_str());
            if (tell_)
                tell_("标定管理工具一分钟内异常结束三次,不再自动重新启动。");
            return platform::ProcessEndStatus(end);
        }

        const std::string where = library.empty() ? std::string() : ", inside " + LibraryFileName(library);
        std::fprintf(stderr, "%s: the manager ended abnormally (%s%s); starting it again\n", program,
                     endText.c_str(), where.c_str());
        RecoveryHandoff next;
        if (report.restart) {
            // The login survives only if the manager asked for it and the start was plain. A
            // placed start, with six or more arguments, drops it but still passes on the notice.
            next.keepLogin = report.handoff.keepLogin && !PlacedStart();
            if (next.keepLogin)
                next.login = report.handoff.login;
            next.notice = report.handoff.notice;
        } else {
            // No hand-over arrived, so the notice is built from the exit code or the signal name,
            // and the login stays behind.
            next.notice = AbnormalEndNotice(
                end.exited ? "退出码 " + std::to_string(end.status) : platform::SignalName(end.signal), library);
        }
        handoff = EncodeHandoff(next);
        // The login now exists in encoded form in handoff, so both decoded copies are wiped here;
        // handoff itself is wiped in the next round.
        report.handoff.login.Clear();
        next.login.Clear();
    }
}

}  // namespace nimla
