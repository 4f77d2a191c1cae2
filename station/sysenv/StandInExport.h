#pragma once
// Plain C names with the cdecl convention, as the station's library exports
// them (a 32-bit Windows build pins the names with the same marker).
#if defined(_WIN32)
#define NIMLA_STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define NIMLA_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif
