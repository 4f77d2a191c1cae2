/*
 * Drives the dynamometer, inverter, analyser bench and smoke meter through vendor-style libraries
 * loaded at run time from the paths in the station record. Entry loads a library at its first use
 * and finds a function in it by name; the other calls go through it. Acquire opens a port or
 * starts a bench and notes that this object did so, and Release closes only what was noted. Read,
 * SetRate and Zero do not check those notes, so they also work on devices that the manager opened.
 * Failures return false with a text in error.
 */
#include "station/components/kit/BenchDevices.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "platform/DynamicLibrary.h"
#include "station/components/kit/StationEnvironment.h"

namespace nimla::station {

namespace {

using ReadFn = std::int32_t (*)(char*, std::int32_t);
using TextFn = const char* (*)();
using RateFn = std::int32_t (*)(float);
using PerformFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);

}  // namespace

// Splits at white space and then at the first '=' of each word: "speed=48.2 junk =5 mode=a=b"
// gives speed "48.2" and mode "a=b". Words without a key are dropped, a key may have an empty
// value, and the last of two equal keys wins.
std::map<std::string, std::string> ParseValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos && eq > 0)
            values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return values;
}

// Only notes the paths. A missing or wrong one shows up at the first call for that device, so a
// station without a smoke meter can still use the others.
BenchDevices::BenchDevices(const StationEnvironment& station)
{
    const SysEnvRecord& r = station.Record();
    serial_.path = StationEnvironment::Field(r.serialLibPath);
    inverter_.path = StationEnvironment::Field(r.inverterLibPath);
    gas_.path = StationEnvironment::Field(r.benchLibPath);
    smoke_.path = StationEnvironment::Field(r.smokeBenchLibPath);
}

BenchDevices::~BenchDevices()
{
    // Must come before the libraries are closed, because it calls functions inside them.
    Release();
    for (Library* l : {&serial_, &inverter_, &gas_, &smoke_})
        platform::CloseLibrary(l->handle);
}

// A loaded library keeps its handle for later calls; after a failed load the handle stays null, so
// the next call tries again. On success error is left untouched.
void* BenchDevices::Entry(Library& library, const char* name, std::string& error)
{
    if (library.handle == nullptr) {
        if (library.path.empty()) {
            error = "the station names no library for this device";
            return nullptr;
        }
        library.handle = platform::OpenLibrary(library.path.c_str());
        if (library.handle == nullptr) {
            error = "cannot load " + library.path;
            return nullptr;
        }
    }
    void* entry = platform::FindSymbol(library.handle, name);
    if (entry == nullptr)
        error = library.path + " has no " + name;
    return entry;
}

bool BenchDevices::Read(BenchSource source, std::map<std::string, std::string>& values, std::string& error)
{
    // The library and both names must be chosen alike. The last branch of each choice is the smoke
    // meter, so a new source would end up there unless all three are extended.
    Library& library = source == BenchSource::Dynamometer ? serial_ : source == BenchSource::GasBench ? gas_ : smoke_;
    const char* readName = source == BenchSource::Dynamometer ? "cdm_ReadValues"
                           : source == BenchSource::GasBench  ? "BENCHReadValues"
                                                              : "DBENCHReadValues";
    const char* errorName = source == BenchSource::Dynamometer ? "cdm_LastError"
                            : source == BenchSource::GasBench  ? "BENCHLastError"
                                                               : "DBENCHLastError";
    // The symbol is a bare address: nothing checks ReadFn against the library, so the two
    // signatures must be kept in step by hand.
    auto read = reinterpret_cast<ReadFn>(Entry(library, readName, error));
    if (read == nullptr)
        return false;
    char text[512];
    // Zero means failure here, the reverse of SendFreb below.
    if (read(text, sizeof text) == 0) {
        auto lastError = reinterpret_cast<TextFn>(Entry(library, errorName, error));
        // When the error function is missing too, this general text replaces the one Entry has
        // just written.
        error = lastError != nullptr ? lastError() : "the device did not answer";
        return false;
    }
    // Replaces the whole map, so keys absent from this reading do not linger; a failed read leaves
    // the caller's values alone.
    values = ParseValues(text);
    return true;
}

bool BenchDevices::SetRate(float hz, std::string& error)
{
    auto send = reinterpret_cast<RateFn>(Entry(inverter_, "SendFreb", error));
    if (send == nullptr)
        return false;
    // This library returns zero for success.
    if (send(hz) == 0)
        return true;
    auto lastError = reinterpret_cast<TextFn>(Entry(inverter_, "FrebLastError", error));
    error = lastError != nullptr ? lastError() : "the inverter refused the rate";
    return false;
}

bool BenchDevices::Zero(BenchSource source, std::string& error)
{
    // There is no dynamometer branch: every source but GasBench goes to the smoke meter library.
    Library& library = source == BenchSource::GasBench ? gas_ : smoke_;
    auto perform = reinterpret_cast<PerformFn>(
        Entry(library, source == BenchSource::GasBench ? "BENCHPerformFunc" : "DBENCHPerformFunc", error));
    if (perform == nullptr)
        return false;
    if (perform(1, 0, 0, 0) != 0)
        return true;
    auto lastError = reinterpret_cast<TextFn>(
        Entry(library, source == BenchSource::GasBench ? "BENCHLastError" : "DBENCHLastError", error));
    error = lastError != nullptr ? lastError() : "the bench refused to zero";
    return false;
}

}  // namespace nimla::station

namespace nimla::station {

bool BenchDevices::Acquire(BenchSource source, const StationEnvironment& station, std::string& error)
{
    const SysEnvRecord& r = station.Record();
    if (source == BenchSource::Dynamometer) {
        using SetSerialFn = void (*)(const char*, std::int32_t, std::int32_t, std::int32_t, const char*);
        using VoidFn = void (*)();
        auto setSerial = reinterpret_cast<SetSerialFn>(Entry(serial_, "SetSerial", error));
        auto openSerial = reinterpret_cast<VoidFn>(Entry(serial_, "OpenSerial", error));
        // Both functions are looked up before either is called, so a library lacking one is not
        // left half set up.
        if (setSerial == nullptr || openSerial == nullptr)
            return false;
        // The settings text: port, baud rate, parity, data bits, stop bits.
        std::string fields[5];
        // "COM3,9600,N,8,1" fills the five fields in order. A shorter text leaves the rest empty,
        // and atoi turns an empty number into 0.
        std::istringstream split(StationEnvironment::Field(r.dynoPortSettings));
        for (std::string& f : fields)
            std::getline(split, f, ',');
        // The library wants parity last, so field 2 follows fields 3 and 4.
        setSerial(fields[0].c_str(), std::atoi(fields[1].c_str()), std::atoi(fields[3].c_str()),
                  std::atoi(fields[4].c_str()), fields[2].c_str());
        openSerial();
        // OpenSerial returns nothing, so the flag and the true result say that it was called, not
        // that the port is open.
        ownsDyno_ = true;
        return true;
    }
    if (source == BenchSource::GasBench) {
        using StartFn = std::int32_t (*)(const char*, const char*, const char*);
        auto start = reinterpret_cast<StartFn>(Entry(gas_, "BENCHStartStr", error));
        if (start == nullptr)
            return false;
        // The start result is also the ownership flag: Release does not stop a bench that failed
        // to start here.
        ownsGas_ = start(StationEnvironment::Field(r.flowMeterPortSettings).c_str(),
                         StationEnvironment::Field(r.analyserPortSettings).c_str(),
                         StationEnvironment::Field(r.benchAuxPortSettings).c_str()) != 0;
        if (!ownsGas_) {
            auto lastError = reinterpret_cast<TextFn>(Entry(gas_, "BENCHLastError", error));
            error = lastError != nullptr ? lastError() : "the analyser bench did not start";
        }
        return ownsGas_;
    }
    using StartFn = std::int32_t (*)(const char*, const char*);
    auto start = reinterpret_cast<StartFn>(Entry(smoke_, "DBENCHStartStr", error));
    if (start == nullptr)
        return false;
    ownsSmoke_ = start(StationEnvironment::Field(r.smokeMeterPortSettings).c_str(), "COM-1,9600,8,1,NONE") != 0;
    if (!ownsSmoke_) {
        auto lastError = reinterpret_cast<TextFn>(Entry(smoke_, "DBENCHLastError", error));
        error = lastError != nullptr ? lastError() : "the smoke meter did not start";
    }
    return ownsSmoke_;
}

// The flags make a second call do nothing, so the destructor can follow an explicit Release. A
// missing close or stop function is passed over, as there is no caller to tell.
void BenchDevices::Release()
{
    using VoidFn = void (*)();
    std::string ignored;
    if (ownsDyno_)
        if (auto close = reinterpret_cast<VoidFn>(Entry(serial_, "CloseSerial", ignored)))
            close();
    if (ownsGas_)
        if (auto stop = reinterpret_cast<VoidFn>(Entry(gas_, "BENCHStop", ignored)))
            stop();
    if (ownsSmoke_)
        if (auto stop = reinterpret_cast<VoidFn>(Entry(smoke_, "DBENCHStop", ignored)))
            stop();
    ownsDyno_ = ownsGas_ = ownsSmoke_ = false;
}

}  // namespace nimla::station
