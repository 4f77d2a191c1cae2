// Serial settings texts split through the stand-in system environment
// library's GetField, loaded for real from its directory.
//
// Invariants: no fault and no write outside the five split fields (sentinel
// bytes in the two fields left alone and around the record); every field is
// terminated within its width; the port is the head of the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/SerialSettings.h"
#include "sysenv/SysEnvLibrary.h"

namespace {

struct Guarded {
    unsigned char before[64];
    nimla::SerialSettings record;
    unsigned char after[64];
};

bool Terminated(const char* field, std::size_t width)
{
    return std::memchr(field, '\0', width) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("NIMLA_SYSTEM_DIR", NIMLA_FUZZ_SYSENV_DIR, 1);
    setenv("NIMLA_STATION_FILE", "/nonexistent/station.ini", 1);
    if (nimla::SysEnvLibrary::Instance().Load(0) != 1)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);  // cut at a NUL like a C caller

    Guarded g;
    std::memset(&g, 0x5A, sizeof g);
    nimla::ParseSerialSettings(g.record, text.c_str());

    for (unsigned char b : g.before)
        if (b != 0x5A)
            std::abort();
    for (unsigned char b : g.after)
        if (b != 0x5A)
            std::abort();
    for (char c : g.record.settingsText)
        if (c != '\x5A')
            std::abort();
    for (char c : g.record.componentPath)
        if (c != '\x5A')
            std::abort();
    const nimla::SerialSettings& r = g.record;
    if (!Terminated(r.port, sizeof r.port) || !Terminated(r.baud, sizeof r.baud) ||
        !Terminated(r.parity, sizeof r.parity) || !Terminated(r.dataBits, sizeof r.dataBits) ||
        !Terminated(r.stopBits, sizeof r.stopBits))
        std::abort();
    if (std::strncmp(r.port, text.c_str(), std::strlen(r.port)) != 0)
        std::abort();
    return 0;
}
