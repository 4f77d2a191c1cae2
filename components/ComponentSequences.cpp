/*
 * Runs the fixed call sequences the host needs from its components. The login and tool sequences
 * go through ComponentLibrary, where a missing export or a failed call yields a substitute value
 * and the sequence carries on. The other two need a single export, so CallDirect opens the
 * library, makes one guarded call and reports how far it got; the export's own result is dropped.
 */
#include "components/ComponentSequences.h"

#include "components/ComponentGuard.h"
#include "platform/DynamicLibrary.h"
#include "platform/FixedText.h"

namespace nimla {

namespace {

using component_abi::IntResult;

// Loads `path`, calls `call(entry)` for the export `name` behind the guard and
// frees the library unless the call failed.
template <typename Entry, typename Call>
DirectCall CallDirect(const char* path, const char* name, Call call)
{
    platform::LibraryHandle library = platform::OpenLibrary(path);
    if (library == nullptr)
        return DirectCall::NotLoaded;
    const auto entry = reinterpret_cast<Entry>(platform::FindSymbol(library, name));
    if (entry == nullptr) {
        platform::CloseLibrary(library);
        return DirectCall::NoEntry;
    }
    // Set only once the call has come back, so it marks success independently of any value.
    bool returned = false;
    GuardedComponentCall<IntResult>(
        [&] {
            call(entry);
            returned = true;
            return 0;
        },
        [] { return 0; });
    // The library stays open here: a fault may have left its code half-way, and closing it would
    // run its teardown in that state.
    if (!returned)
        return DirectCall::Faulted;
    platform::CloseLibrary(library);
    return DirectCall::Returned;
}

}  // namespace

std::int32_t RunLoginSequence(const char* componentPath, void* loginUserRecord, bool* loaded)
{
    ComponentLibrary login;
    login.Load(componentPath);
    // Written before the early return, so the caller can tell a 0 for a failed load from a 0
    // returned by the dialog.
    if (loaded != nullptr)
        *loaded = login.IsLoaded();
    if (!login.IsLoaded())
        return 0;
    const std::int32_t outcome = login.ExtDoModal(reinterpret_cast<std::intptr_t>(loginUserRecord));
    // Runs whatever the outcome, and before Unload, after which the slot would be absent and
    // nothing would be called.
    login.ExtStop();
    login.Unload();
    return outcome;
}

void RunToolSequence(ComponentLibrary& tool, const char* toolPath, std::intptr_t mainWindow,
                     const char* title, const char* toolScreenText, ComponentRect screen)
{
    // Also true when the caller's object is already bound; toolPath is then ignored and the calls
    // go to that library.
    if (tool.Load(toolPath)) {
        tool.ExtUseDB(0);
        tool.ExtInit_47(mainWindow, 0);
        if (title != nullptr)
            tool.ExtPrintScreen(reinterpret_cast<std::intptr_t>(title),
                                reinterpret_cast<std::intptr_t>(toolScreenText), screen);
    }
    // Asked afresh because tool belongs to the caller: if its binding was dropped during the calls
    // above, nothing is left to release.
    if (tool.IsLoaded()) {
        tool.ExtRelease();
        tool.Unload();
    }
}

DirectCall CallExtShow(const char* path, std::intptr_t function, ComponentRect hostRect)
{
    using Entry = std::int32_t(NIMLA_COMPONENT_CDECL*)(std::intptr_t, ComponentRect);
    return CallDirect<Entry>(path, "ExtShow", [&](Entry entry) { entry(function, hostRect); });
}

DirectCall CallExtParamSave(const char* path, const char* operatorTag)
{
    using Entry = std::int32_t(NIMLA_COMPONENT_CDECL*)(std::intptr_t);
    // The component gets the address of this local copy, not of operatorTag. It is valid only
    // until CallDirect returns, and anything written into it is discarded.
    char buffer[kParamSaveBufferSize];
    platform::CopyFixedText(buffer, operatorTag);
    return CallDirect<Entry>(path, "ExtParamSave", [&](Entry entry) {
        entry(reinterpret_cast<std::intptr_t>(buffer));
    });
}

}  // namespace nimla
