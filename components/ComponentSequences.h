#pragma once
#include <cstdint>

#include "components/ComponentLibrary.h"
#include "components/ComponentRect.h"

// The orders in which the system calls its components.
//
//   std::int32_t RunLoginSequence(const char* componentPath, void* loginUserRecord, bool* loaded)
//     Binds the login component in a temporary ComponentLibrary. Not loaded:
//     *loaded = false, nothing called, result 0 (the caller shows its message).
//     Loaded: ExtDoModal(record address), ExtStop(), Unload; *loaded = true and
//     the result is ExtDoModal's, nonzero = logged in. EXT_NOT_FOUND and
//     EXT_EXCEPTION are nonzero too: the caller's rights check decides then.
//
//   void RunToolSequence(ComponentLibrary& tool, const char* toolPath, std::intptr_t mainWindow,
//                        const char* title, const char* toolScreenText, ComponentRect screen)
//     Load; when Load is true: ExtUseDB(0), ExtInit_47(mainWindow, 0), and
//     ExtPrintScreen(title, toolScreenText, screen) unless title is null; then,
//     when still loaded, ExtRelease and Unload. Missing entries and faults are
//     absorbed by the guards.
//
//   DirectCall CallExtShow(const char* path, std::intptr_t function, ComponentRect hostRect)
//   DirectCall CallExtParamSave(const char* path, const char* operatorTag)
//     The launcher's and the exit path's own look-ups, without a
//     ComponentLibrary: load the file, look up the one entry, call it behind
//     the guard, free the library. ExtParamSave receives a writable 500-byte
//     buffer holding a copy of operatorTag.
//     Results:  NotLoaded  the file could not be loaded; nothing called
//               NoEntry    loaded and freed; the entry is not exported
//               Returned   the entry returned; the library is freed
//               Faulted    the entry threw or faulted; the library is left
//                          loaded on purpose (its windows, threads or hooks
//                          may still point into it, and its own clean-up
//                          would run on a state it no longer controls)
//     The launcher's ShowComponent is true for NoEntry and Returned.

namespace nimla {

std::int32_t RunLoginSequence(const char* componentPath, void* loginUserRecord, bool* loaded);

void RunToolSequence(ComponentLibrary& tool, const char* toolPath, std::intptr_t mainWindow,
                     const char* title, const char* toolScreenText, ComponentRect screen);

enum class DirectCall { NotLoaded, NoEntry, Returned, Faulted };

constexpr int kParamSaveBufferSize = 500;

DirectCall CallExtShow(const char* path, std::intptr_t function, ComponentRect hostRect);
DirectCall CallExtParamSave(const char* path, const char* operatorTag);

}  // namespace nimla
