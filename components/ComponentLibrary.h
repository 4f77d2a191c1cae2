#pragma once
#include <cstdint>

#include "components/ComponentRect.h"
#include "components/ComponentSlots.h"
#include "platform/FaultGuard.h"
#include "platform/DynamicLibrary.h"

// Binding of one component library (.cal): its file name, its handle and the
// 150 entry-point slots of NIMLA_COMPONENT_SLOTS.
//
//   bool Load(const char* path)   true when a library is bound afterwards; when
//                                 one is bound already: true at once, path ignored
//   bool IsLoaded() const
//   const char* GetFileName() const   path of the last Load that found nothing
//                                 bound ("" after construction)
//   void Unload()                 frees the library; every slot absent again
//   void Abandon()                forgets the library without freeing it or
//                                 calling into it again: for a library whose
//                                 code was left half-way by a fault
//   int FaultCount() const        how many calls or loads of this binding
//                                 failed by a throw or a processor fault
//   const ComponentFailure& LastFailure() const   the latest of those
//   one guarded operation per slot, named after its export (recurring names:
//   <export>_<slot>, e.g. ExtInit_47), taking the slot's parameters:
//     absent slot -> the slot's absent value, nothing called
//     the component throws or faults -> the slot's fault value
//     otherwise -> the component's result, unchanged
//
// Destruction frees the bound library. Not copyable. User-interface thread only.

namespace nimla {

// How a call or a load into a component failed.
struct ComponentFailure {
    const char* entry = "";          // the export name, or "load"
    bool duringLoad = false;         // the loader was inside the library (its constructors)
    bool processorFault = false;     // false: the component threw
    platform::FaultInfo fault;       // for a processor fault
};

class ComponentLibrary {
public:
    static constexpr int kFileNameSize = 260;

    ComponentLibrary() = default;
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    bool Load(const char* path);
    bool IsLoaded() const { return library_ != nullptr; }
    const char* GetFileName() const { return fileName_; }
    void Unload();
    void Abandon();
    int FaultCount() const { return faultCount_; }
    const ComponentFailure& LastFailure() const { return lastFailure_; }

private:
    void NoteFailure(const char* entry, bool processorFault);

    using i = component_abi::i;
    using h = component_abi::h;
    using c = component_abi::c;
    using rect = component_abi::rect;
    using IntResult = component_abi::IntResult;
    using FlagResult = component_abi::FlagResult;
    using TextResult = component_abi::TextResult;
    using NoResult = component_abi::NoResult;

public:
#define NIMLA_DECLARE_SLOT_OPERATION(slot, op, name, occ, Result, absent, fault, params) \
    Result::Value op(NIMLA_SLOT_PARAMS params);
    NIMLA_COMPONENT_SLOTS(NIMLA_DECLARE_SLOT_OPERATION)
#undef NIMLA_DECLARE_SLOT_OPERATION

private:
    char fileName_[kFileNameSize] = {};
    platform::LibraryHandle library_ = nullptr;
    void* slots_[kComponentSlotCount] = {};
    int faultCount_ = 0;
    ComponentFailure lastFailure_;
};

}  // namespace nimla
