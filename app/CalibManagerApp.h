#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "app/SupervisorLink.h"
#include "manager/RecoverySeam.h"

class QDialog;

namespace nimla {

// The process's application object: the single-instance guard, the modal run
// of the one main window, and the station's message channel around it.
//
// A start while another instance holds the mark asks that instance to come
// forward and ends without a window. Otherwise this process keeps the mark and
// becomes the supervisor (app/Supervisor.h): it runs the window in a second
// process of the same program, with the same command line, and starts it again
// after an abnormal end. There the main window is constructed with the command
// line (as GBK texts) and runs modally; the channel starts listening once the
// window says it serves (WindowServing); the window's result is not examined
// and the process ends with 0. "--post-message" as the first argument makes
// the process the channel's sender instead (app/StationMessage.h), never
// supervised. NIMLA_SUPERVISE=0 in the environment runs the window in this
// process, unsupervised (a memory checker's run, a debugger's).
//
// Qt gets no command-line options: the command line belongs to the line's
// contract (border switch, placement, rights, operator), so an operator text
// such as "-reverse" cannot change the toolkit's behaviour. Toolkit settings
// come from the environment (QT_QPA_PLATFORM and the like).
class CalibManagerApp {
public:
    CalibManagerApp() = default;
    virtual ~CalibManagerApp() = default;
    CalibManagerApp(const CalibManagerApp&) = delete;
    CalibManagerApp& operator=(const CalibManagerApp&) = delete;

    // The whole life of the program; the result is the process's exit code.
    int Run(int argc, char** argv);

protected:
    // The hand-over from the supervisor (default: none), read before the
    // window is constructed.
    const RecoveryHandoff& Handoff() const { return supervisor_.Handoff(); }
    // From the window once initialisation has finished: only now may the
    // station reach it.
    void WindowServing();
    // From the window after an unsafe fault (bench safe, report written):
    // hands the operator's record and a notice naming the library to the
    // supervisor and ends the process with kRestartStatus. Returns only when
    // no supervisor runs this process; the window then ends its run.
    void HandOverForRestart(const UnsafeFault& fault, const LoginUserRecord& login);
    // From the window around each call into a component: the supervisor
    // names that library should the process end before the call returned.
    void CallEnters(const char* libraryPath);
    void CallReturns();

    // gbkArguments: position 0 is the program.
    virtual std::unique_ptr<QDialog> CreateMainWindow(std::vector<std::string> gbkArguments) = 0;
    // A window message from the station, on the user-interface thread.
    virtual void DeliverStationMessage(QDialog& mainWindow, std::uint32_t message,
                                       std::intptr_t wParam, std::intptr_t lParam) = 0;

private:
    int RunSupervised(int argc, char** argv, const std::string& baseName);
    int RunWithMark(int argc, char** argv, const std::string& baseName, bool supervise);
    int RunPostMessage(int argc, char** argv, const std::string& baseName);
    int RunSecondInstance(char* argv0, const std::string& baseName);
    int RunMainWindow(int argc, char** argv, const std::string& baseName, bool listen);

    SupervisorLink supervisor_;  // this process's supervisor, when one runs it
    class StationChannel* channel_ = nullptr;
    QString listenPath_;
};

}  // namespace nimla
