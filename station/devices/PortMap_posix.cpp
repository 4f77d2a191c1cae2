/*
 * Turns a port name into a device path by reading the map file afresh on each lookup, so an edited
 * map counts from the next call on. Resolve handles direct paths and finds the map through the
 * environment; ResolveIn scans it and yields a path only if the port is mapped and the simulator
 * process named there, if any, still exists.
 */
#include "station/devices/PortMap.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "station/TextLine.h"

namespace nimla::station {

namespace {

// Port and section names are ASCII; anything else compares byte for byte.
bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x < 0x80 && y < 0x80) {
            if (x >= 'a' && x <= 'z')
                x = static_cast<unsigned char>(x - 32);
            if (y >= 'a' && y <= 'z')
                y = static_cast<unsigned char>(y - 32);
        }
        if (x != y)
            return false;
    }
    return true;
}

bool ResolveIn(const std::string& mapFile, const std::string& portName, std::string& devicePath, std::string& error)
{
    if (!portName.empty() && portName[0] == '/') {
        devicePath = portName;
        return true;
    }
    std::ifstream in(mapFile);
    if (!in) {
        error = "port map " + mapFile + " cannot be read (is the bench simulator running?)";
        return false;
    }
    std::string section;
    std::string found;
    bool haveFound = false;
    long simulatorPid = 0;
    std::string line;
    // The scan goes on after the port is found, because the [Simulator] section may come after
    // [Ports].
    while (std::getline(in, line)) {
        line = TrimLine(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = TrimLine(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // Splitting at the first '=' lets the value contain further ones.
        const std::string key = TrimLine(line.substr(0, eq));
        const std::string value = TrimLine(line.substr(eq + 1));
        // The first entry for a port wins, even an empty one, which then counts as no mapping; for
        // Pid the last entry wins.
        if (SameName(section, "Ports") && !haveFound && SameName(key, portName)) {
            found = value;
            haveFound = true;
        } else if (SameName(section, "Simulator") && SameName(key, "Pid")) {
            simulatorPid = std::strtol(value.c_str(), nullptr, 10);
        }
    }
    if (!haveFound || found.empty()) {
        error = "port " + portName + " has no mapping in " + mapFile;
        return false;
    }
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH means it is
    // gone; EPERM, for one, means it runs under another user. A missing or non-numeric Pid leaves
    // 0 and skips the test.
    if (simulatorPid > 0 && ::kill(static_cast<pid_t>(simulatorPid), 0) != 0 && errno == ESRCH) {
        error = "the bench simulator (pid " + std::to_string(simulatorPid) + ") named in " + mapFile +
                " is not running";
        return false;
    }
    // Set only after both checks, so a failed lookup leaves the caller's devicePath untouched.
    devicePath = found;
    return true;
}

}  // namespace

bool PortMap::Resolve(const std::string& portName, std::string& devicePath, std::string& error)
{
    if (!portName.empty() && portName[0] == '/') {
        devicePath = portName;
        return true;
    }
    const char* map = std::getenv("NIMLA_PORT_MAP");
    if (map == nullptr || *map == '\0') {
        error = "port " + portName + " has no mapping: NIMLA_PORT_MAP is not set";
        return false;
    }
    return ResolveIn(map, portName, devicePath, error);
}

}  // namespace nimla::station
