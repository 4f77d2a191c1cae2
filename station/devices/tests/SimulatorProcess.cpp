/*
 * Reads the simulator's state file on behalf of the tests. Each call of BenchState opens the file
 * anew, so WaitForBenchState sees every change the simulator has written by then.
 */
#include "station/devices/tests/SimulatorProcess.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace nimla::station::testing {

std::string BenchState(const std::string& dir, const std::string& key)
{
    std::ifstream in(dir + "/bench-state.ini");
    // The "=" keeps a key from matching a longer one that starts alike.
    const std::string prefix = key + "=";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return "";
}

bool WaitForBenchState(const std::string& dir, const std::string& key, const std::string& want)
{
    for (int i = 0; i < 40; ++i) {
        if (BenchState(dir, key) == want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace nimla::station::testing
