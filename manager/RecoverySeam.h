#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "contracts/LoginUserRecord.h"

namespace nimla {

// A processor fault the window cannot recover from in place: the outside
// code had an event loop or a window of its own running when it faulted, or
// the dynamic loader was inside the library (its constructors). Jumping back
// abandons those half-way, so the process is no longer safe to go on in.
// The window has made the bench safe and written the fault report line
// before it hands this on.
struct UnsafeFault {
    std::string libraryPath;   // GBK, as the record names it
    std::string entryPoint;    // "ExtShow", "ExtPrintScreen", "ExtDoModal", "load", ...
    std::uint32_t signal = 0;  // POSIX signal number; on Windows the exception code
    std::uintptr_t address = 0;
};

// What a manager started again after an abnormal end is handed by the
// process that started it (never on the command line: the login record is
// the operator's).
struct RecoveryHandoff {
    bool keepLogin = false;  // a plain start: use `login` instead of asking
    LoginUserRecord login;
    std::string notice;      // GBK, told to the operator once the window serves
};

// The window's calls out to the application object.
struct RecoveryHooks {
    // On an unsafe fault, after the bench is safe and the report is written.
    // The application ends the process to be started again; should it return,
    // the window ends its modal run.
    std::function<void(const UnsafeFault&, const LoginUserRecord&)> onUnsafeFault;
    // Once, when initialisation has finished and the window serves: only
    // from here on may the station reach the window.
    std::function<void()> onInitialised;
    // Around every call into a component, its load included, with the
    // library's path (GBK): the process that watches this one can then name
    // the component should the process end inside it (its abort(), a fault
    // in a thread it started, its exit()), where no guard gets to report.
    std::function<void(const char* libraryPath)> onCallEnters;
    std::function<void()> onCallReturns;
};

}  // namespace nimla
