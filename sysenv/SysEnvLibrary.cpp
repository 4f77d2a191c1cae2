/*
 * Opens the station's shared library at run time and keeps a table of one address per listed name,
 * which the generated forwarding methods consult on each call. Load builds the path, releases a
 * library already held and fills the table in list order; Unload empties it again. A null slot
 * means unresolved, so a call made before Load or after Unload returns the missing value for its
 * result type instead of jumping anywhere. Handle and table belong to the single instance, the
 * failure reporter to the whole process.
 */
#include "sysenv/SysEnvLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/Files.h"
#include "platform/Gbk.h"

namespace nimla {

namespace {

void ReportToStderr(const char* gbkText)
{
    const std::string text = platform::GbkToUtf8(gbkText);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// Never null, since the setter swaps null for the default; Load calls it unchecked.
SysEnvLibrary::FailureReporter g_reporter = &ReportToStderr;

}  // namespace

SysEnvLibrary& SysEnvLibrary::Instance()
{
    static SysEnvLibrary library;
    return library;
}

void SysEnvLibrary::SetLoadFailureReporter(FailureReporter reporter)
{
    g_reporter = reporter != nullptr ? reporter : &ReportToStderr;
}

const char* SysEnvLibrary::FileNameForVariant(std::int32_t variant)
{
    switch (variant) {
    case 2: return "SysENV2b.dll";
    case 4: return "SysENV4b.dll";
    case 8: return "SysENV8b.dll";
    case 16: return "SysENV16b.dll";
    default: return "SysENV.dll";
    }
}

void SysEnvLibrary::ClearEntries()
{
    for (void*& entry : entries_)
        entry = nullptr;
}

// Taking the array by reference fixes its size at compile time, so sizeof gives the full 260 bytes
// and not a pointer's size.
bool SysEnvLibrary::LibraryPath(std::int32_t variant, char (&out)[kPathBufferSize])
{
    out[0] = '\0';
    const std::string directory = platform::SystemDirectory();
    return !directory.empty() && platform::JoinPath(out, sizeof out, directory.c_str(), FileNameForVariant(variant));
}

std::int32_t SysEnvLibrary::Load(std::int32_t variant)
{
    // The path is settled before Unload runs, so a -1000 result leaves a library loaded earlier in
    // use.
    char path[kPathBufferSize];
    if (!LibraryPath(variant, path))
        return kMissingEntry;

    // A second Load would otherwise lose the first handle for good.
    Unload();

    handle_ = platform::OpenLibrary(path);
    if (handle_ == nullptr) {
        g_reporter("系统库不存在或者版本错误!");
        std::exit(-1);
    }

    ClearEntries();
    for (std::size_t position = 0; position < sysenv::kEntryCount; ++position) {
        void* address = platform::FindSymbol(handle_, sysenv::kNames[position]);
        // Stops at the first gap, leaving that slot and the later ones null. If position 5 is
        // missing, the result is -7 and entries 0 to 4 work.
        if (address == nullptr)
            return sysenv::MissingCode(position);
        entries_[position] = address;
    }
    return 1;
}

void SysEnvLibrary::Unload()
{
    if (handle_ == nullptr)
        return;
    // The table goes first: no forwarding call may enter the freed library.
    ClearEntries();
    platform::CloseLibrary(handle_);
    handle_ = nullptr;
}

// The suffixes must match the result kinds in the name list, because the macro below pastes the
// kind onto NIMLA_SYSENV_MISSING_.
#define NIMLA_SYSENV_MISSING_Int kMissingEntry
#define NIMLA_SYSENV_MISSING_Float kMissingFloatEntry
#define NIMLA_SYSENV_MISSING_Text kMissingText

// The cast relies wholly on the listed types: nothing checks them against the library, so a wrong
// type in the list makes the call undefined.
#define NIMLA_SYSENV_DEFINE(name, argc, result, ...)                                                        \
    NIMLA_SYSENV_IF_FORWARDED(                                                                              \
        result,                                                                                             \
        NIMLA_SYSENV_T(result) SysEnvLibrary::name(NIMLA_SYSENV_PARAMS(argc, __VA_ARGS__)) {               \
            using Function = NIMLA_SYSENV_T(result)(NIMLA_SYSENV_CDECL*)(NIMLA_SYSENV_TYPES(argc, __VA_ARGS__)); \
            void* address = EntryAddress(sysenv::Entry::name);                                              \
            if (address == nullptr)                                                                         \
                return NIMLA_SYSENV_CAT(NIMLA_SYSENV_MISSING_, result);                                     \
            return reinterpret_cast<Function>(address)(NIMLA_SYSENV_ARGS(argc));                           \
        })

NIMLA_SYSENV_NAMES(NIMLA_SYSENV_DEFINE)

}  // namespace nimla
