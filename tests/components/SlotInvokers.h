/*
 * Expands the slot table into kSlotEntries, an array through which a test can call any operation
 * by index without knowing its signature. Each entry's invoke passes a member pointer to Invoke,
 * which deduces the parameter types; InvokeWith then builds the arguments, notes them in sentArgs,
 * makes the call and stores the result by kind. Tests compare sentArgs with the fixture's log.
 */
#pragma once
// Calls any slot's guarded operation with arguments that show whether they
// arrived unchanged: every value distinct per slot and position, pointer-wide
// values with the top bit set, narrow values negative, rectangles with values
// at the edges of 32 bits. Generated from the slot table through the
// operations' own declared types.
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "components/ComponentLibrary.h"

namespace nimla::test {

enum class ResultKind { Int, Flag, Text, None };

// Only the field that matches kind is set by a call; the others keep their defaults, so read kind
// first.
struct SlotInvocation {
    ResultKind kind = ResultKind::None;
    std::int32_t intValue = 0;
    bool flagValue = false;
    // Kept as the pointer returned, so a test can check its address against the component's own
    // text.
    const char* textValue = nullptr;
    std::vector<std::int64_t> sentArgs;  // flattened as the fixtures record them
};

// Slot 3, position 1 adds 49: the pointer-wide value ends in 8731 and the 16-bit one is -29951.
// The 8-bit value depends on position alone, here -101, as a slot's offset would soon leave its
// range.
template <typename T>
T ArgValue(int slot, std::size_t position)
{
    const auto p = static_cast<int>(position);
    if constexpr (std::is_same_v<T, std::intptr_t>)
        return static_cast<std::intptr_t>(static_cast<std::uintptr_t>(0xC3D2E1F0A5968700ull) +
                                          static_cast<std::uintptr_t>(slot * 16 + p));
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return static_cast<std::int16_t>(-30000 + slot * 16 + p);
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return static_cast<std::int8_t>(-100 - p);
    else
        return ComponentRect{-1000 - slot, 2000 + p, INT32_MIN + slot, INT32_MAX - p};
}

// Being no template, this overload wins for a rectangle, which becomes four values.
inline void Flatten(std::vector<std::int64_t>& out, ComponentRect r)
{
    out.insert(out.end(), {r.left, r.top, r.right, r.bottom});
}
template <typename T>
void Flatten(std::vector<std::int64_t>& out, T v)
{
    out.push_back(static_cast<std::int64_t>(v));
}

template <typename R, typename... A, std::size_t... P>
SlotInvocation InvokeWith(ComponentLibrary& lib, [[maybe_unused]] int slot, R (ComponentLibrary::*op)(A...),
                          std::index_sequence<P...>)
{
    SlotInvocation out;
    const std::tuple<A...> args{ArgValue<A>(slot, P)...};
    (Flatten(out.sentArgs, std::get<P>(args)), ...);
    if constexpr (std::is_void_v<R>) {
        (lib.*op)(std::get<P>(args)...);
        out.kind = ResultKind::None;
    } else if constexpr (std::is_same_v<R, bool>) {
        out.flagValue = (lib.*op)(std::get<P>(args)...);
        out.kind = ResultKind::Flag;
    } else if constexpr (std::is_same_v<R, const char*>) {
        out.textValue = (lib.*op)(std::get<P>(args)...);
        out.kind = ResultKind::Text;
    } else {
        // Stops an operation with another return type at compile time instead of converting its
        // result.
        static_assert(std::is_same_v<R, std::int32_t>);
        out.intValue = (lib.*op)(std::get<P>(args)...);
        out.kind = ResultKind::Int;
    }
    return out;
}

template <typename R, typename... A>
SlotInvocation Invoke(ComponentLibrary& lib, int slot, R (ComponentLibrary::*op)(A...))
{
    return InvokeWith(lib, slot, op, std::index_sequence_for<A...>{});
}

struct SlotEntry {
    int slot;
    const char* exportName;
    // Which repetition of exportName this slot is. It selects the fixture variant, as one library
    // exports a name only once.
    int occurrence;
    SlotInvocation (*invoke)(ComponentLibrary&);
};

// The lambda captures nothing, because slot is pasted in as a constant, and so converts to the
// plain function pointer in invoke.
#define NIMLA_TEST_SLOT_ENTRY(slot, op, name, occ, ...) \
    {slot, #name, occ, [](ComponentLibrary& lib) { return Invoke(lib, slot, &ComponentLibrary::op); }},
// Table order matters: the slot test expects entry k to hold slot k + 1.
inline const SlotEntry kSlotEntries[] = {NIMLA_COMPONENT_SLOTS(NIMLA_TEST_SLOT_ENTRY)};
#undef NIMLA_TEST_SLOT_ENTRY

}  // namespace nimla::test
