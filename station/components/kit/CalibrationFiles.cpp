/*
 * Stores calibration values in profile files under one directory and reads a section back as
 * ordered pairs. WriteLossResult turns its numbers into text and hands them to Write, which puts
 * the same keys into each named file. Both directions take their path from PathOf; an empty
 * directory makes it return an empty path, and ReadSection then gives no keys. Nothing is cached,
 * so each read goes back to the file.
 */
#include "station/components/kit/CalibrationFiles.h"

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace nimla::station {

std::string CalibrationFiles::PathOf(const char* file) const
{
    return dir_.empty() ? std::string() : platform::JoinPath(dir_, file);
}

std::string CalibrationFiles::Now()
{
    return platform::LocalTimeText();
}

// Stores key by key and stops at the first failure. Keys and files written before it stay changed,
// so false does not mean that nothing was written.
bool CalibrationFiles::Write(const std::vector<const char*>& files, const char* section,
                             const std::vector<std::pair<std::string, std::string>>& keys, std::string& error) const
{
    if (dir_.empty()) {
        error = "the station names no calibration data directory";
        return false;
    }
    for (const char* file : files) {
        const std::string path = PathOf(file);
        for (const auto& [key, value] : keys)
            if (!platform::StoreProfileString(section, key.c_str(), value.c_str(), path.c_str())) {
                error = "cannot write " + path;
                return false;
            }
    }
    return true;
}

bool CalibrationFiles::WriteLossResult(double speedKmh, double forceN, double powerKw, std::string& error) const
{
    char speed[32];
    char force[32];
    char power[32];
    std::snprintf(speed, sizeof speed, "%.1f", speedKmh);
    std::snprintf(force, sizeof force, "%.1f", forceN);
    std::snprintf(power, sizeof power, "%.3f", powerKw);
    return Write({"calib.ini", "CalibResult.ini"}, "SUPERLOSEPOWER",
                 {{"Speed", speed}, {"Force", force}, {"LossPower", power}, {"Time", Now()}}, error);
}

std::vector<std::pair<std::string, std::string>> CalibrationFiles::ReadSection(const char* file,
                                                                                const char* section) const
{
    std::vector<std::pair<std::string, std::string>> keys;
    const std::string path = PathOf(file);
    if (path.empty())
        return keys;
    std::vector<char> names(8192);
    const std::uint32_t n = platform::ReadProfileString(section, nullptr, "", names.data(),
                                                        static_cast<std::uint32_t>(names.size()), path.c_str());
    // Given a null key, the read returns the key names, each ended by a NUL. For Speed and Force,
    // at goes 0, 6, 12: the name's length plus one each time.
    for (std::uint32_t at = 0; at < n && names[at] != '\0';) {
        const std::string key(&names[at]);
        char value[512];
        platform::ReadProfileString(section, key.c_str(), "", value, sizeof value, path.c_str());
        keys.emplace_back(key, value);
        at += static_cast<std::uint32_t>(key.size()) + 1;
    }
    return keys;
}

}  // namespace nimla::station
