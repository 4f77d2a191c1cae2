#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDialog;

namespace nimla {

// The process's application object: the single-instance guard, the modal run
// of the one main window, and the station's message channel around it.
//
// A start while another instance holds the mark asks that instance to come
// forward and ends without a window. Otherwise the main window is constructed
// with the command line (as GBK texts), the channel starts listening, and the
// window runs modally; its result is not examined and the process ends with 0.
// "--post-message" as the first argument makes the process the channel's
// sender instead (app/StationMessage.h).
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
    // gbkArguments: position 0 is the program.
    virtual std::unique_ptr<QDialog> CreateMainWindow(std::vector<std::string> gbkArguments) = 0;
    // A window message from the station, on the user-interface thread.
    virtual void DeliverStationMessage(QDialog& mainWindow, std::uint32_t message,
                                       std::intptr_t wParam, std::intptr_t lParam) = 0;

private:
    int RunPostMessage(int argc, char** argv, const std::string& baseName);
    int RunSecondInstance(char* argv0, const std::string& baseName);
    int RunMainWindow(int argc, char** argv, const std::string& baseName, bool listen);
};

}  // namespace nimla
