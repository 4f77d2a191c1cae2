#pragma once
// Export marker of the demo device libraries: plain C names with the cdecl
// convention, as a station's device libraries export them. Everything else in
// these libraries is hidden, so two of them loaded into one process never bind
// each other's internals.
#if defined(_WIN32)
#define NIMLA_DEVICE_EXPORT extern "C" __declspec(dllexport)
#define NIMLA_DEVICE_CDECL __cdecl
#else
#define NIMLA_DEVICE_EXPORT extern "C" __attribute__((visibility("default")))
#define NIMLA_DEVICE_CDECL
#endif
