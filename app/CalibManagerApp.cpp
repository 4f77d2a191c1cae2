#include "app/CalibManagerApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/CommandLineText.h"
#include "app/ManagerHandoff.h"
#include "app/PostMessageArguments.h"
#include "app/StationChannel.h"
#include "app/Supervisor.h"
#include "app/stationcheck/StationCheck.h"
#include "platform/InstanceMark.h"
#include "platform/Locale.h"
#include "platform/RuntimeDirectory.h"
#include "ui/Fonts.h"
#include "ui/MessageBoxes.h"

namespace nimla {

namespace {

// A second instance may find the first still starting; it never waits longer.
constexpr int kActivateTimeoutMs = 1000;
constexpr int kPostMessageTimeoutMs = 2000;

char gDefaultProgram[] = "NimlaCalibManager";

// As a Windows station does for the instance's window: restore it when
// minimised (to maximised when it was maximised before), raise and activate
// it, then the modal window it is showing on top (a message box, a
// component's screen), which is where the operator's input goes.
void BringForward(QDialog& window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != &window) {
        modal->raise();
        modal->activateWindow();
    }
}

// Said on standard error: the operator's tools and the line see why a second
// start may open a second window and why messages go nowhere.
void ReportNoMark(const std::string& baseName)
{
    std::string why;
    if (platform::ChooseRuntimeDirectory(baseName.size() + 5, &why).empty())
        std::fprintf(stderr, "%s: no private runtime directory (%s); starting without the single-instance mark"
                             " and the message channel\n", baseName.c_str(), why.c_str());
    else
        std::fprintf(stderr, "%s: the single-instance mark could not be made; starting without it and without"
                             " the message channel\n", baseName.c_str());
}

bool SupervisionWanted()
{
    const char* setting = std::getenv("NIMLA_SUPERVISE");
    return setting == nullptr || std::strcmp(setting, "0") != 0;
}

struct OperatorNotice {
    char* argv0;
    const std::string* gbkText;
};

bool ShowOperatorNotice(void* context)
{
    const auto* notice = static_cast<const OperatorNotice*>(context);
    int qtArgc = 1;
    char* qtArgv[] = {notice->argv0, nullptr};
    QApplication app(qtArgc, qtArgv);
    ui::InstallFontSubstitutions();
    ui::ShowMessage(nullptr, notice->gbkText->c_str(), "CalibManager", ui::MessageButtons::Ok,
                    ui::MessageIcon::Exclamation);
    return true;
}

// Where a display is there, the operator sees why the manager did not come
// back. The toolkit runs in a process of its own: a display it cannot reach
// ends that process, not the supervisor with its status to hand back.
void TellOperator(char* argv0, const std::string& gbkText)
{
    constexpr unsigned kAnswerTimeoutMs = 30 * 60 * 1000;
    if (!platform::DisplayAvailable())
        return;
    OperatorNotice notice{argv0, &gbkText};
    platform::RunIsolated(&ShowOperatorNotice, &notice, kAnswerTimeoutMs);
}

}  // namespace

int CalibManagerApp::Run(int argc, char** argv)
{
    // Before anything of a start: no mark, no window, no supervisor.
    if (stationcheck::IsStationCheckCommand(argc, argv))
        return stationcheck::RunStationCheck(argc, argv);
    char* argv0 = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : gDefaultProgram;
    const std::string baseName = ExecutableBaseName(argv0);
    if (IsPostMessageCommand(argc, argv))
        return RunPostMessage(argc, argv, baseName);
    if (supervisor_.TakeFromEnvironment())
        return RunSupervised(argc, argv, baseName);
    return RunWithMark(argc, argv, baseName, SupervisionWanted());
}

int CalibManagerApp::RunWithMark(int argc, char** argv, const std::string& baseName, bool supervise)
{
    char* argv0 = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : gDefaultProgram;
    platform::InstanceMark mark;
    const platform::InstanceMark::State state = mark.Acquire(baseName);
    if (state == platform::InstanceMark::State::AlreadyHeld)
        return RunSecondInstance(argv0, baseName);
    const bool held = state == platform::InstanceMark::State::Acquired;
    if (state == platform::InstanceMark::State::Unavailable)
        ReportNoMark(baseName);
    if (supervise) {
        // The supervisor keeps the mark across restarts, so a start in
        // between finds it held and never races the manager coming back.
        std::vector<std::string> arguments;
        for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
            arguments.emplace_back(argv[i]);
        if (arguments.empty())
            arguments.emplace_back(argv0);
        Supervisor supervisor(std::move(arguments), held);
        supervisor.SetOperatorNotice([argv0](const std::string& text) { TellOperator(argv0, text); });
        if (const std::optional<int> status = supervisor.Run())
            return *status;
        // No second process could be started: the window runs here.
    }
    // Without the mark another instance may be listening, and its socket
    // must not be taken over: no channel then.
    return RunMainWindow(argc, argv, baseName, held);
}

// The window's process under a supervisor.
int CalibManagerApp::RunSupervised(int argc, char** argv, const std::string& baseName)
{
    // The supervisor that holds the mark also kills this process should it
    // die itself, so the mark never outlives the one who relies on it.
    const int status = supervisor_.MarkHeldBySupervisor() ? RunMainWindow(argc, argv, baseName, true)
                                                          : RunWithMark(argc, argv, baseName, false);
    supervisor_.Ended(status);
    return status;
}

void CalibManagerApp::WindowServing()
{
    if (channel_ != nullptr && !listenPath_.isEmpty() && !channel_->Listen(listenPath_))
        std::fprintf(stderr, "%s: the message channel cannot listen at %s: %s\n",
                     QFileInfo(listenPath_).completeBaseName().toLocal8Bit().constData(),
                     QFile::encodeName(listenPath_).constData(), channel_->ListenError().toLocal8Bit().constData());
    listenPath_.clear();
    supervisor_.Serving();
}

void CalibManagerApp::CallEnters(const char* libraryPath)
{
    supervisor_.CallEnters(libraryPath);
}

void CalibManagerApp::CallReturns()
{
    supervisor_.CallReturns();
}

void CalibManagerApp::HandOverForRestart(const UnsafeFault& fault, const LoginUserRecord& login)
{
    supervisor_.HandOverForRestart(fault, login);
}

int CalibManagerApp::RunPostMessage(int argc, char** argv, const std::string& baseName)
{
    StationMessage msg;
    if (!ParsePostMessageArguments(argc, argv, &msg)) {
        std::fprintf(stderr,
                     "usage: %s --post-message <message> <wParam> <lParam>"
                     " (numbers in decimal or 0x hexadecimal)\n",
                     baseName.c_str());
        return 2;
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication core(qtArgc, qtArgv);
    if (!StationChannel::Deliver(StationChannel::SocketPath(baseName), msg, kPostMessageTimeoutMs)) {
        std::fprintf(stderr, "%s: no running instance to deliver the message to\n", baseName.c_str());
        return 1;
    }
    return 0;
}

int CalibManagerApp::RunSecondInstance(char* argv0, const std::string& baseName)
{
    int qtArgc = 1;
    char* qtArgv[] = {argv0, nullptr};
    QCoreApplication core(qtArgc, qtArgv);
    StationMessage activate;
    activate.kind = StationMessageKind::Activate;
    // Whether or not the first instance answers (it may not have its window
    // yet), this one ends without a window.
    StationChannel::Deliver(StationChannel::SocketPath(baseName), activate, kActivateTimeoutMs);
    return 0;
}

int CalibManagerApp::RunMainWindow(int argc, char** argv, const std::string& baseName, bool listen)
{
    // Taken before the toolkit starts, from the untouched command line, in
    // the encoding the locale names.
    std::vector<std::string> arguments;
    int bad = 0;
    if (!GbkArguments(argc, argv, ArgumentEncodingOf(platform::ProcessCodeSet()), arguments, &bad)) {
        std::fprintf(stderr, "%s: argument %d is not valid UTF-8, the encoding of this locale; not started\n",
                     baseName.c_str(), bad);
        return 2;
    }
    if (arguments.empty())
        arguments.emplace_back(gDefaultProgram);

    int qtArgc = 1;
    char* qtArgv[] = {(argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : gDefaultProgram, nullptr};
    QApplication app(qtArgc, qtArgv);
    // The station's faces ("幼圆", "宋体") map to the installed CJK face.
    ui::InstallFontSubstitutions();

    std::unique_ptr<QDialog> window = CreateMainWindow(std::move(arguments));
    if (!window)
        return 0;
    QPointer<QDialog> target(window.get());

    StationChannel channel;
    QObject::connect(&channel, &StationChannel::activateRequested, &app, [target] {
        if (target)
            BringForward(*target);
    });
    QObject::connect(&channel, &StationChannel::windowMessage, &app,
                     [this, target](quint32 message, qint64 wParam, qint64 lParam) {
                         if (target)
                             DeliverStationMessage(*target, message, static_cast<std::intptr_t>(wParam),
                                                   static_cast<std::intptr_t>(lParam));
                     });
    // Listening starts with WindowServing: a second start meanwhile finds the
    // mark held and nobody to answer, and ends at once.
    channel_ = &channel;
    listenPath_ = listen ? StationChannel::SocketPath(baseName) : QString();

    window->exec();
    // Stop taking messages before the window goes away.
    channel_ = nullptr;
    listenPath_.clear();
    channel.Close();
    return 0;
}

}  // namespace nimla
