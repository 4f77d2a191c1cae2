#pragma once
// How the device bindings turn an exported name into a typed slot. The device
// libraries export plain C names with the cdecl convention; a name a library
// does not export gives an empty slot, never a load failure.

#include "platform/DynamicLibrary.h"
#include "platform/FaultGuard.h"

#if defined(_WIN32)
#define NIMLA_DEVICE_CALL __cdecl
#else
#define NIMLA_DEVICE_CALL
#endif

namespace nimla {

// One entry point of a device binding's table, in resolve order; called: the
// system calls it (the others are bound and kept available).
struct DeviceEntryName {
    const char* name;
    bool called;
};

}  // namespace nimla

namespace nimla::devices_detail {

template <typename Entry>
Entry ResolveEntry(platform::LibraryHandle library, const char* name)
{
    return reinterpret_cast<Entry>(platform::FindSymbol(library, name));
}

// One slot of a binding with the name it is bound to.
template <typename Entry>
struct NamedEntry {
    Entry& slot;
    const char* name;
};

template <typename Entry>
NamedEntry<Entry> Named(Entry& slot, const char* name)
{
    return {slot, name};
}

// Every call into a device library runs behind the fault guard: a throw or a
// processor fault inside it is a failed call (false), and the manager goes on
// as for a port that does not open or a refused command. Nothing with a
// destructor may live inside `call`: a fault leaves it without unwinding.
template <typename Call>
bool CallGuarded(Call&& call)
{
    bool returned = false;
    platform::RunGuarded([&] {
        try {
            call();
            returned = true;
        } catch (...) {
        }
    });
    return returned;
}

// The Load of every device binding: nothing to do when a library is bound
// already (the path is then ignored); otherwise open it and resolve the slots
// in the order given. False only when the library cannot be opened.
// `loadFaulted` tells a library whose constructors threw or faulted inside the
// loader: not loaded, and the loader itself may be left half-way.
template <typename... Entries>
bool BindOnce(platform::LibraryHandle& handle, bool& loadFaulted, const char* path, NamedEntry<Entries>... entries)
{
    if (handle != nullptr)
        return true;
    platform::LibraryHandle library = nullptr;
    loadFaulted = !CallGuarded([&] { library = platform::OpenLibrary(path); });
    if (loadFaulted || library == nullptr)
        return false;
    handle = library;
    ((entries.slot = ResolveEntry<Entries>(library, entries.name)), ...);
    return true;
}

// The Unload of every device binding: free the library, empty every slot.
template <typename... Entries>
void Release(platform::LibraryHandle& handle, Entries&... emptied)
{
    if (handle != nullptr)
        platform::CloseLibrary(handle);
    handle = nullptr;
    ((emptied = nullptr), ...);
}

}  // namespace nimla::devices_detail
