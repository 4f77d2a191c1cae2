/*
 * Binds a component library to a table of entry points and forwards each slot's operation through
 * the guard. Load fills the table, the operations read it, and Unload and Abandon both clear it,
 * which makes every operation answer with its absent value again. Throws and processor faults, in
 * the loader or in a call, end up in NoteFailure, which keeps a running count and the latest
 * failure.
 */
#include "components/ComponentLibrary.h"

#include <cstring>

#include "components/ComponentGuard.h"
#include "platform/FixedText.h"

namespace nimla {

// Frees nothing after Unload or Abandon, as both leave library_ null.
ComponentLibrary::~ComponentLibrary()
{
    Unload();
}

bool ComponentLibrary::Load(const char* path)
{
    if (library_ != nullptr)
        return true;
    // A path that does not fit the 260-byte file name field is refused rather
    // than cut: the cut path would name another file than the one loaded.
    if (path == nullptr || std::strlen(path) >= sizeof fileName_) {
        fileName_[0] = '\0';
        return false;
    }
    platform::CopyFixedText(fileName_, path);
    // The library's constructors run inside the loader: a fault there comes
    // back here, with the loader left half-way through its work.
    platform::LibraryHandle library = nullptr;
    // A throw is swallowed inside the guarded block, which then ends normally; without this flag
    // it would look like a library that was simply not found.
    bool threw = false;
    const bool unfaulted = platform::RunGuarded([&] {
        try {
            library = platform::OpenLibrary(fileName_);
        } catch (...) {
            threw = true;
        }
    });
    if (!unfaulted || threw) {
        // NoteFailure resets the whole record, so duringLoad has to be set after it.
        NoteFailure("load", !unfaulted);
        lastFailure_.duringLoad = true;
        return false;
    }
    library_ = library;
    if (library_ == nullptr)
        return false;
    for (int k = 0; k < kComponentSlotCount; ++k) {
        const int first = kFirstSlotWithSameName.of[k];
        // Each distinct name is looked up once. If indexes 3 and 46 shared a name, 46 would copy
        // slots_[3], which is already filled because the first holder comes earlier in the loop.
        slots_[k] = first == k ? platform::FindSymbol(library_, kComponentSlots[k].exportName)
                               : slots_[first];
    }
    // A missing export does not fail the load; its slot just stays null.
    return true;
}

void ComponentLibrary::Unload()
{
    if (library_ == nullptr)
        return;
    // Slots first: nothing may reach the library's code once it is being freed.
    for (void*& slot : slots_)
        slot = nullptr;
    // The member is cleared before the close, so code run by the library's own teardown finds this
    // object unbound, and a nested Unload returns at once.
    platform::LibraryHandle library = library_;
    library_ = nullptr;
    platform::CloseLibrary(library);
}

// The file name, fault count and last failure survive, so the caller can still report what
// happened, and a later Load can bind again.
void ComponentLibrary::Abandon()
{
    for (void*& slot : slots_)
        slot = nullptr;
    library_ = nullptr;
}

// Keeps the entry pointer without copying the text, so it must outlive this object; the callers
// here pass string literals.
void ComponentLibrary::NoteFailure(const char* entry, bool processorFault)
{
    ++faultCount_;
    lastFailure_ = ComponentFailure{};
    lastFailure_.entry = entry;
    lastFailure_.processorFault = processorFault;
    if (processorFault)
        lastFailure_.fault = platform::LastFault();
}

// Slot numbers start at 1 and the table at 0, so ExtInit_47 reads slots_[46]. NIMLA_SLOT_ARGS has
// to supply its own leading comma, as none follows the lambda.
#define NIMLA_DEFINE_SLOT_OPERATION(slot, op, name, occ, Result, absent, fault, params)     \
    ComponentLibrary::Result::Value ComponentLibrary::op(NIMLA_SLOT_PARAMS params)          \
    {                                                                                       \
        using Entry = Result::Raw(NIMLA_COMPONENT_CDECL*) params;                           \
        const auto entry = reinterpret_cast<Entry>(slots_[(slot) - 1]);                     \
        if (entry == nullptr)                                                               \
            return absent;                                                                  \
        return GuardedComponentCall<Result>(                                                \
            entry,                                                                          \
            [this](bool processorFault) {                                                   \
                NoteFailure(#name, processorFault);                                         \
                return fault;                                                               \
            } NIMLA_SLOT_ARGS params);                                                      \
    }
NIMLA_COMPONENT_SLOTS(NIMLA_DEFINE_SLOT_OPERATION)
#undef NIMLA_DEFINE_SLOT_OPERATION

}  // namespace nimla
