#include "station/devices/tests/SimulatorProcess.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// Under Wine the wrapper script (wine_devices.sh) owns the simulator: one
// fresh simulator per test case, its directory in NIMLA_TEST_BENCH_DIR.

namespace nimla::station::testing {

bool SimulatorProcess::Start(const std::string&, const std::string& dir, const std::string&)
{
    // The wrapper starts the test only once the map is there; a missing map
    // means this case runs without the wrapper.
    const DWORD attributes = GetFileAttributesA((dir + "\\ports.ini").c_str());
    return !dir.empty() && attributes != INVALID_FILE_ATTRIBUTES;
}

int SimulatorProcess::Stop()
{
    return -1;
}

// The wrapper kills on kill.request and answers with killed once the
// simulator is gone.
void SimulatorProcess::Kill()
{
    const char* dir = std::getenv("NIMLA_TEST_BENCH_DIR");
    if (dir == nullptr)
        return;
    const std::string request = std::string(dir) + "\\kill.request";
    const std::string done = std::string(dir) + "\\killed";
    std::ofstream(request).put('1');
    for (int i = 0; i < 100 && GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
}

bool SimulatorProcess::CanStop()
{
    return false;
}

bool SimulatorProcess::EndedCleanly(int status)
{
    return status == 0;
}

std::string MakeBenchDir()
{
    const char* dir = std::getenv("NIMLA_TEST_BENCH_DIR");
    return dir != nullptr ? dir : "";
}

void RemoveBenchDir(const std::string&) {}

void SetEnvironment(const char* name, const char* value)
{
    _putenv_s(name, value != nullptr ? value : "");
}

SilentLine::~SilentLine() = default;

bool SilentLine::Open(const std::string& benchDir)
{
    benchDir_ = benchDir;
    portName_ = "COM9";
    return !benchDir.empty();
}

std::string SilentLine::Received()
{
    // The recorder appends as bytes arrive; poll for the first of them.
    for (int i = 0; i < 20; ++i) {
        std::ifstream in(benchDir_ + "\\silent.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!text.str().empty())
            return text.str();
        Sleep(50);
    }
    return "";
}

}  // namespace nimla::station::testing
