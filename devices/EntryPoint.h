#pragma once
// How the device bindings turn an exported name into a typed slot. The device
// libraries export plain C names with the cdecl convention; a name a library
// does not export gives an empty slot, never a load failure.

#include "platform/DynamicLibrary.h"

#if defined(_WIN32)
#define NIMLA_DEVICE_CALL __cdecl
#else
#define NIMLA_DEVICE_CALL
#endif

namespace nimla::devices_detail {

template <typename Entry>
Entry ResolveEntry(platform::LibraryHandle library, const char* name)
{
    return reinterpret_cast<Entry>(platform::FindSymbol(library, name));
}

}  // namespace nimla::devices_detail
