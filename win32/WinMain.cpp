// The Windows program: the single-instance mark, the built-in sender of the
// line's window messages, the supervisor, and the manager's window over the
// core.
//
// The process the line starts holds the mark and supervises (app/Supervisor):
// the window runs in a second process of this program with the same command
// line, started again after an abnormal end. NIMLA_SUPERVISE=0 runs the
// window here, unsupervised (a debugger's run). The window process knows it
// is one by the pipe its supervisor handed down (app/SupervisorLink) and
// takes no mark of its own: the supervisor holds it across restarts.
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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BenchSafety.h"
#include "app/PostMessageArguments.h"
#include "app/Supervisor.h"
#include "app/SupervisorLink.h"
#include "app/stationcheck/StationCheck.h"
#include "manager/FaultReport.h"
#include "platform/InstanceMark.h"
#include "platform/Process.h"
#include "win32/Win32View.h"

namespace {

constexpr char kWindowTitle[] = "NIMLA_CALIB";
// What the window process ends with after an unsafe fault when no
// supervisor takes the hand-over: the supervisor's restart status all the
// same, so the line sees one number.
constexpr int kUnsafeFaultStatus = nimla::kRestartStatus;
// How long the supervisor's last notice waits for the operator before the
// supervisor ends regardless, as on Linux.
constexpr DWORD kNoticeAnswerMs = 30 * 60 * 1000;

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

// Points a standard stream whose handle is missing at the console this
// process is attached to. A window program started with no standard handles
// has streams with no descriptor at all, and only the C library's reopen by
// name gives them one; its "w" opens the console's buffer as the console
// allows. Wine's C library refuses to reopen a stream without a descriptor:
// there the stream stays silent and nothing else breaks.
void ToConsole(std::FILE* stream, DWORD which)
{
    if (std::freopen("CONOUT$", "w", stream) != nullptr)
        SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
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
    // Refused as "access denied" when this process is attached already:
    // Wine attaches a window program to its starter's console from the
    // start, and a console is all the streams need. Any other refusal means
    // the caller has none (started from Explorer, the line, a service).
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED)
        return;
    if (outMissing)
        ToConsole(stdout, STD_OUTPUT_HANDLE);
    if (errMissing)
        ToConsole(stderr, STD_ERROR_HANDLE);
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

bool SupervisionWanted()
{
    const char* setting = std::getenv("NIMLA_SUPERVISE");
    return setting == nullptr || std::strcmp(setting, "0") != 0;
}

DWORD WINAPI ShowNotice(LPVOID text)
{
    MessageBoxA(nullptr, static_cast<const std::string*>(text)->c_str(), "CalibManager",
                MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST | MB_SETFOREGROUND);
    return 0;
}

// Why the manager did not come back. The supervisor ends once the operator
// has read it, or after the answer's time regardless: its status is the
// line's to read.
void TellOperator(const std::string& gbkText)
{
    static std::string text;
    text = gbkText;
    HANDLE box = CreateThread(nullptr, 0, &ShowNotice, &text, 0, nullptr);
    if (box == nullptr)
        return;
    WaitForSingleObject(box, kNoticeAnswerMs);
    CloseHandle(box);
}

// The window, in this process. link: the supervisor's, when one runs it.
int RunWindow(std::vector<std::string> arguments, const std::string& baseName, nimla::SupervisorLink* link)
{
    auto view = std::make_unique<nimla::win32::Win32View>(std::move(arguments));
    if (link != nullptr)
        view->Core().SetRecovery(link->Hooks(), link->Handoff());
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

int RunWithMark(std::vector<std::string> arguments, const std::string& baseName, bool supervise,
                nimla::SupervisorLink* link)
{
    nimla::platform::InstanceMark mark;
    const nimla::platform::InstanceMark::State state = mark.Acquire(baseName);
    if (state == nimla::platform::InstanceMark::State::AlreadyHeld) {
        BringRunningForward();
        return 0;
    }
    if (supervise) {
        // The mark stays here across restarts: a start in between finds it
        // held and never races the window coming back.
        nimla::Supervisor supervisor(arguments, state == nimla::platform::InstanceMark::State::Acquired);
        supervisor.SetOperatorNotice(&TellOperator);
        if (const std::optional<int> status = supervisor.Run())
            return *status;
        // No second process could be started: the window runs here.
    }
    return RunWindow(std::move(arguments), baseName, link);
}

}  // namespace

int main(int argc, char** argv)
{
    // A process started for an isolated role (the bench made safe after an
    // abnormal end) runs it and ends here.
    nimla::platform::ServeIsolatedRole(argc, argv, &nimla::kBenchSafetyRole, 1);
    // Before the mark and the window: the check starts nothing and must not
    // stand in the way of a running manager.
    if (nimla::stationcheck::IsStationCheckCommand(argc, argv)) {
        SpeakOnCallersConsole();
        return nimla::stationcheck::RunStationCheck(argc, argv);
    }
    const std::string baseName = BaseName(argc > 0 ? argv[0] : nullptr);
    if (nimla::IsPostMessageCommand(argc, argv))
        return PostToRunningWindow(argc, argv, baseName);

    // The narrow arguments of a Windows process are in its code page, the
    // station's GBK, exactly as the core takes them.
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    if (arguments.empty())
        arguments.emplace_back(baseName);

    nimla::SupervisorLink link;
    if (link.TakeFromEnvironment()) {
        const int status = link.MarkHeldBySupervisor() ? RunWindow(std::move(arguments), baseName, &link)
                                                       : RunWithMark(std::move(arguments), baseName, false, &link);
        link.Ended(status);
        return status;
    }
    return RunWithMark(std::move(arguments), baseName, SupervisionWanted(), nullptr);
}
