// The Windows program: the single-instance mark, the built-in sender of the
// line's window messages, and the manager's window over the core.
//
//     NimlaCalibManager.exe [arguments as the core takes them]
//     NimlaCalibManager.exe --post-message <message> <wParam> <lParam>
//         exit 0: posted to the running window; 1: no window carries the
//         title; 2: the arguments are malformed.
//     NimlaCalibManager.exe --check-station [--json] [--] [<start arguments>]
//         the integrator's station check on the console it was started
//         from; no window, no mark.
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/PostMessageArguments.h"
#include "app/stationcheck/StationCheck.h"
#include "manager/FaultReport.h"
#include "platform/Process.h"
#include "platform/InstanceMark.h"
#include "win32/Win32View.h"

namespace {

constexpr char kWindowTitle[] = "NIMLA_CALIB";
// The Linux manager's status for "start me again"; nothing restarts the
// Windows program yet, but the line sees the same number.
constexpr int kUnsafeFaultStatus = 75;

std::string BaseName(const char* argv0)
{
    std::string name = argv0 != nullptr ? argv0 : "NimlaCalibManager";
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

int PostToRunningWindow(int argc, char** argv, const std::string& baseName)
{
    nimla::StationMessage msg;
    if (!nimla::ParsePostMessageArguments(argc, argv, &msg)) {
        std::fprintf(stderr,
                     "usage: %s --post-message <message> <wParam> <lParam>"
                     " (numbers in decimal or 0x hexadecimal)\n",
                     baseName.c_str());
        return 2;
    }
    HWND window = FindWindowA(nullptr, kWindowTitle);
    // A 32-bit window message carries the low 32 bits of each number.
    if (window == nullptr || !PostMessageA(window, msg.message, static_cast<WPARAM>(msg.wParam),
                                           static_cast<LPARAM>(msg.lParam))) {
        std::fprintf(stderr, "%s: no running instance to deliver the message to\n", baseName.c_str());
        return 1;
    }
    return 0;
}

// A GUI program gets no console of its own; started from one, it borrows the
// caller's so the check reads on that terminal. A stream the caller already
// redirected (a file, a pipe: Wine hands a Unix pipe over as it is) stays
// where it was sent.
void SpeakOnCallersConsole()
{
    const auto missing = [](DWORD which) {
        HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
    };
    const bool outMissing = missing(STD_OUTPUT_HANDLE);
    const bool errMissing = missing(STD_ERROR_HANDLE);
    if (!outMissing && !errMissing)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (outMissing && std::freopen("CONOUT$", "w", stdout) != nullptr)
        SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
    if (errMissing && std::freopen("CONOUT$", "w", stderr) != nullptr)
        SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
}

// The running instance's window carries its title once it serves; before
// that there is nothing to bring forward, and this instance ends all the same.
void BringRunningForward()
{
    HWND window = FindWindowA(nullptr, kWindowTitle);
    if (window == nullptr)
        return;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    AllowSetForegroundWindow(owner);
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

}  // namespace

int main(int argc, char** argv)
{
    // Before the mark and the window: the check starts nothing and must not
    // stand in the way of a running manager.
    if (nimla::stationcheck::IsStationCheckCommand(argc, argv)) {
        SpeakOnCallersConsole();
        return nimla::stationcheck::RunStationCheck(argc, argv);
    }
    const std::string baseName = BaseName(argc > 0 ? argv[0] : nullptr);
    if (nimla::IsPostMessageCommand(argc, argv))
        return PostToRunningWindow(argc, argv, baseName);

    nimla::platform::InstanceMark mark;
    if (mark.Acquire(baseName) == nimla::platform::InstanceMark::State::AlreadyHeld) {
        BringRunningForward();
        return 0;
    }
    // The narrow arguments of a Windows process are in its code page, the
    // station's GBK, exactly as the core takes them.
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    if (arguments.empty())
        arguments.emplace_back(baseName);
    auto view = std::make_unique<nimla::win32::Win32View>(std::move(arguments));
    const INT_PTR result = view->Run(GetModuleHandleA(nullptr));
    if (result == -1) {
        std::fprintf(stderr, "%s: the window could not be made (error %lu)\n", baseName.c_str(), GetLastError());
        return 1;
    }
    if (view->Core().EndedByUnsafeFault()) {
        // The bench is safe and the report written; what the fault abandoned
        // (the component's half-run screen among it) is left to the system:
        // no destructors, no exit handlers.
        std::fprintf(stderr, "%s: ended by a fault in outside code; see %s\n", baseName.c_str(),
                     nimla::kFaultLogName);
        std::fflush(stderr);
        nimla::platform::EndProcessNow(kUnsafeFaultStatus);
    }
    return 0;
}
