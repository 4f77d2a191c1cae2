/*
 * Routes the program's device operations to four library bindings and turns their results into
 * plain success values. Control runs SetPaths, LoadAll, the open or start calls, the commands,
 * CloseDevice and last UnloadAll. The stored paths link the first two steps: an empty one leaves
 * its device without a library, and operations on that device then fail or do nothing.
 */
#include "devices/DeviceLibrarySet.h"

#include "platform/FixedText.h"

namespace nimla {

namespace {

// A path field with no terminating zero held more than the field can keep; a
// cut path would name another file, so it is stored as no path at all.
void StorePath(char (&stored)[kLibraryPathWidth], const char (&field)[kLibraryPathWidth])
{
    // A length equal to the width means no zero was found: 249 characters are kept, 250 give an
    // empty path, which LoadAll skips.
    if (platform::FixedTextLength(field, kLibraryPathWidth) == kLibraryPathWidth)
        platform::CopyFixedText(stored, "");
    else
        platform::CopyFixedText(stored, field);
}

}  // namespace

DeviceLibrarySet& DeviceLibrarySet::Instance()
{
    static DeviceLibrarySet set;
    return set;
}

// Changes only the stored text. A binding that is already loaded ignores a new path until it is
// unloaded, so this belongs before LoadAll.
void DeviceLibrarySet::SetPaths(const LibraryPathsRecord& record)
{
    StorePath(serialPath_, record.paths[kSerialLibraryPathIndex]);
    StorePath(benchPath_, record.paths[kBenchLibraryPathIndex]);
    StorePath(smokeBenchPath_, record.paths[kSmokeBenchLibraryPathIndex]);
    StorePath(inverterPath_, record.paths[kInverterLibraryPathIndex]);
}

bool DeviceLibrarySet::LoadAll()
{
    bool any = false;
    auto load = [&](auto& binding, const char* path) {
        // Tested before each load: after a fault in the bench library neither the smoke bench nor
        // the inverter is tried, yet LoadAll still returns true if the serial library had loaded.
        // A library that merely cannot be opened records nothing, and the next one is tried.
        if (loadFaultedPath_[0] != '\0' || path[0] == '\0')
            return;
        if (binding.Load(path))
            any = true;
        else if (binding.LoadFaulted()) {
            loadFaultedPath_ = path;
            loadFault_ = platform::LastFault();
        }
    };
    load(serial_, serialPath_);
    load(bench_, benchPath_);
    load(smokeBench_, smokeBenchPath_);
    load(inverter_, inverterPath_);
    return any;
}

void DeviceLibrarySet::UnloadAll()
{
    // Unloading empties the slots without calling any close entry, so CloseDevice has to come
    // first; afterwards it would do nothing.
    serial_.Unload();
    bench_.Unload();
    smokeBench_.Unload();
    inverter_.Unload();
}

bool DeviceLibrarySet::CloseDevice(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Serial:
        serial_.CloseSerial();
        break;
    case DeviceKind::Bench:
        bench_.BENCHStop();
        break;
    case DeviceKind::SmokeBench:
        smokeBench_.DBENCHStop();
        break;
    case DeviceKind::Inverter:
        inverter_.CloseFreb();
        break;
    }
    return true;
}

// The && chain fixes the order: settings go in before the port is opened, and a failed SetSerial
// leaves OpenSerial uncalled.
bool DeviceLibrarySet::OpenDynoPort(const char* port, std::int32_t baud, std::int32_t dataBits,
                                    std::int32_t stopBits, const char* parity)
{
    // Without either entry, or when either fails inside the library, no port
    // was opened: a launch that went on would drive a dynamometer it cannot reach.
    return serial_.IsLoaded() && serial_.SetSerial(port, baud, dataBits, stopBits, parity) &&
           serial_.OpenSerial();
}

bool DeviceLibrarySet::SendDynoCommand(std::uint8_t code, std::int32_t first, std::int32_t second)
{
    return serial_.cdm_Sendcdminfo(code, first, second);
}

bool DeviceLibrarySet::OpenInverter(const char* port)
{
    return inverter_.IsLoaded() && inverter_.OpenFreb(port) != 0;
}

std::int32_t DeviceLibrarySet::SetInverterRate(float rate)
{
    // 0 covers both an accepted rate and an absent entry; a fault gives -1, which reads as a
    // refusal.
    return inverter_.SendFreb(rate);
}

bool DeviceLibrarySet::StartBench(const char* first, const char* second, const char* third)
{
    return bench_.IsLoaded() && bench_.BENCHStartStr(first, second, third) != 0;
}

bool DeviceLibrarySet::StartSmokeBench(const char* first, const char* second)
{
    return smokeBench_.IsLoaded() && smokeBench_.DBENCHStartStr(first, second) != 0;
}

const char* DeviceLibrarySet::LibraryPath(DeviceKind kind) const
{
    switch (kind) {
    case DeviceKind::Serial:
        return serialPath_;
    case DeviceKind::Bench:
        return benchPath_;
    case DeviceKind::SmokeBench:
        return smokeBenchPath_;
    case DeviceKind::Inverter:
        return inverterPath_;
    }
    return "";
}

}  // namespace nimla
