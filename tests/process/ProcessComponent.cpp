// A component for the process tests: it exports every entry-point name of the
// component slot table, and every entry appends its name (for ExtPrintScreen
// also the screen name it was handed) as one line to the file named by
// NIMLA_PROCESS_CALL_LOG. With NIMLA_PROCESS_FAULT=1 every entry then faults
// for real with a null write, so the host's guard is all that stands between
// the component and the operator's session.
//
// Arguments are taken as pointer-wide values: on the Linux build they arrive
// in registers, so an entry reads what it needs without knowing the rest of
// its parameter list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "components/ComponentSlots.h"
#include "tests/fixtures/FixtureExport.h"

namespace {

void Enter(const char* entry, std::intptr_t first)
{
    if (const char* file = std::getenv("NIMLA_PROCESS_CALL_LOG"); file != nullptr && file[0] != '\0') {
        if (std::FILE* f = std::fopen(file, "a")) {
            if (std::strcmp(entry, "ExtPrintScreen") == 0 && first != 0)
                std::fprintf(f, "%s %s\n", entry, reinterpret_cast<const char*>(first));
            else
                std::fprintf(f, "%s\n", entry);
            std::fclose(f);
        }
    }
    const char* fault = std::getenv("NIMLA_PROCESS_FAULT");
    if (fault != nullptr && std::strcmp(fault, "1") == 0) {
        volatile int* volatile nowhere = nullptr;  // a real write: not folded to a trap
        *nowhere = 1;
    }
}

}  // namespace

// One export per distinct name: only the row of a name's first occurrence
// defines it.
#define NIMLA_PROCESS_EXPORT_1(name)                                                             \
    NIMLA_FIXTURE_EXPORT std::intptr_t NIMLA_CDECL name(std::intptr_t first, std::intptr_t, \
                                                        std::intptr_t, std::intptr_t)            \
    {                                                                                            \
        Enter(#name, first);                                                                     \
        return 0;                                                                                \
    }
#define NIMLA_PROCESS_EXPORT_2(name)
#define NIMLA_PROCESS_EXPORT_3(name)
#define NIMLA_PROCESS_EXPORT_4(name)
#define NIMLA_PROCESS_EXPORT_5(name)
#define NIMLA_PROCESS_EXPORT_6(name)
#define NIMLA_PROCESS_EXPORT(slot, operation, name, occurrence, result, absent, fault, params) \
    NIMLA_PROCESS_EXPORT_##occurrence(name)
NIMLA_COMPONENT_SLOTS(NIMLA_PROCESS_EXPORT)
