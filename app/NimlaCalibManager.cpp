// The program: the application object around the manager's main window.
#include <QDialog>

#include <memory>

#include "app/CalibManagerApp.h"
#include "mainwindow/NimlaCalibManagerDlg.h"

namespace nimla {
namespace {

// Ties the base class to CalibManagerDialog at two points: one override builds the dialog, the
// other casts back to it. Both must keep naming the same dialog type.
class ManagerApp final : public CalibManagerApp {
protected:
    std::unique_ptr<QDialog> CreateMainWindow(std::vector<std::string> gbkArguments) override
    {
        auto window = std::make_unique<CalibManagerDialog>(std::move(gbkArguments));
        // Every hook captures this, so the window must not call one after the application object
        // is gone.
        RecoveryHooks hooks;
        hooks.onInitialised = [this] { WindowServing(); };
        hooks.onUnsafeFault = [this](const UnsafeFault& fault, const LoginUserRecord& login) {
            HandOverForRestart(fault, login);
        };
        hooks.onCallEnters = [this](const char* libraryPath) { CallEnters(libraryPath); };
        hooks.onCallReturns = [this] { CallReturns(); };
        window->SetRecovery(std::move(hooks), Handoff());
        return window;
    }

    void DeliverStationMessage(QDialog& mainWindow, std::uint32_t message, std::intptr_t wParam,
                               std::intptr_t lParam) override
    {
        // The cast is unchecked and relies on mainWindow being the object CreateMainWindow built.
        static_cast<CalibManagerDialog&>(mainWindow).OnStationMessage(message, wParam, lParam);
    }
};

}  // namespace
}  // namespace nimla

int main(int argc, char** argv)
{
    nimla::ManagerApp app;
    return app.Run(argc, argv);
}
