#pragma once
// Export marker of the demo components: plain C names with the cdecl
// convention, the way the manager looks them up. Nothing else is visible.
#if defined(_WIN32)
#define NIMLA_COMPONENT_EXPORT extern "C" __declspec(dllexport)
#define NIMLA_COMPONENT_CDECL __cdecl
#else
#define NIMLA_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))
#define NIMLA_COMPONENT_CDECL
#endif
