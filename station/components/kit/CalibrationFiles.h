#pragma once
#include <string>
#include <utility>
#include <vector>

// The calibration data files of the station, in its calibration data
// directory: "calib.ini" (the values the bench works with) and
// "CalibResult.ini" (the results as measured). The parasitic loss test keeps
// its result in section SUPERLOSEPOWER of both; the manager's initialise
// removes exactly that section again.

namespace nimla::station {

class CalibrationFiles {
public:
    explicit CalibrationFiles(std::string calibDataDir) : dir_(std::move(calibDataDir)) {}

    // Writes the keys into [section] of the named files. Refuses an empty
    // directory (that would name files at the file-system root).
    bool Write(const std::vector<const char*>& files, const char* section,
               const std::vector<std::pair<std::string, std::string>>& keys, std::string& error) const;

    bool WriteLossResult(double speedKmh, double forceN, double powerKw, std::string& error) const;

    // The keys of one section of one file, in file order.
    std::vector<std::pair<std::string, std::string>> ReadSection(const char* file, const char* section) const;

    std::string PathOf(const char* file) const;
    const std::string& Directory() const { return dir_; }

    static std::string Now();

private:
    std::string dir_;
};

}  // namespace nimla::station
