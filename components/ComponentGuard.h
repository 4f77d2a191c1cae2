#pragma once
#include <type_traits>

#include "platform/FaultGuard.h"

// The one guard around every call into a component: whatever the component
// throws is caught here, and a processor fault inside it (bad access, illegal
// instruction, division by zero, bus error) comes back through the platform's
// fault guard. Either way the caller gets `fault(processorFault)` (true for a
// processor fault, false for a throw) and the host goes on; the component's
// library stays loaded.
//
// Nothing with a destructor lives between the guard and the component call: a
// fault leaves those frames without unwinding them.

namespace nimla {

template <typename Result, typename Entry, typename Fault, typename... Args>
typename Result::Value GuardedComponentCall(Entry entry, Fault fault, Args... args)
{
    using Raw = typename Result::Raw;
    if constexpr (std::is_void_v<Raw>) {
        bool returned = false;
        const bool unfaulted = platform::RunGuarded([&] {
            try {
                entry(args...);
                returned = true;
            } catch (...) {
            }
        });
        if (!returned)
            fault(!unfaulted);
    } else {
        Raw raw{};
        bool returned = false;
        const bool unfaulted = platform::RunGuarded([&] {
            try {
                raw = entry(args...);
                returned = true;
            } catch (...) {
            }
        });
        if (!returned)
            return fault(!unfaulted);
        return Result::Convert(raw);
    }
}

}  // namespace nimla
