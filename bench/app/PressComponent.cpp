// The press benchmark's component: every entry-point name of the component
// slot table, each returning at once, and ExtShow first telling the
// benchmark its screen is up through NimlaBenchScreenUp, which the benchmark
// program exports. The name is bound when the component file is opened, the
// same on both sides of the benchmark.
#include <cstdint>

#include "components/ComponentSlots.h"
#include "tests/fixtures/FixtureExport.h"

extern "C" __attribute__((weak)) void NimlaBenchScreenUp();

#define NIMLA_PRESS_EXPORT_1(name)                                                               \
    NIMLA_FIXTURE_EXPORT std::intptr_t NIMLA_CDECL name(std::intptr_t, std::intptr_t,           \
                                                        std::intptr_t, std::intptr_t)            \
    {                                                                                            \
        if (__builtin_strcmp(#name, "ExtShow") == 0 && NimlaBenchScreenUp != nullptr)            \
            NimlaBenchScreenUp();                                                                \
        return 0;                                                                                \
    }
#define NIMLA_PRESS_EXPORT_2(name)
#define NIMLA_PRESS_EXPORT_3(name)
#define NIMLA_PRESS_EXPORT_4(name)
#define NIMLA_PRESS_EXPORT_5(name)
#define NIMLA_PRESS_EXPORT_6(name)
#define NIMLA_PRESS_EXPORT(slot, operation, name, occurrence, result, absent, fault, params) \
    NIMLA_PRESS_EXPORT_##occurrence(name)
NIMLA_COMPONENT_SLOTS(NIMLA_PRESS_EXPORT)
