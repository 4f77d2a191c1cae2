#include "app/CalibManagerApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <cstdio>

#include "app/CommandLineText.h"
#include "app/PostMessageArguments.h"
#include "app/StationChannel.h"
#include "app/stationcheck/StationCheck.h"
#include "platform/InstanceMark.h"
#include "ui/Fonts.h"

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

    platform::InstanceMark mark;
    switch (mark.Acquire(baseName)) {
    case platform::InstanceMark::State::AlreadyHeld:
        return RunSecondInstance(argv0, baseName);
    case platform::InstanceMark::State::Acquired:
        return RunMainWindow(argc, argv, baseName, true);
    case platform::InstanceMark::State::Unavailable:
        // No guard, and no channel either: without the mark another instance
        // may be listening, and its socket must not be taken over.
        break;
    }
    return RunMainWindow(argc, argv, baseName, false);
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
    // Taken before the toolkit starts, from the untouched command line.
    std::vector<std::string> arguments = GbkArguments(argc, argv);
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
    if (listen)
        channel.Listen(StationChannel::SocketPath(baseName));

    window->exec();
    // Stop taking messages before the window goes away.
    channel.Close();
    return 0;
}

}  // namespace nimla
