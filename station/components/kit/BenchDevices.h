#pragma once
#include <map>
#include <string>

// The bench devices as a calibration component reaches them: through the same
// device library files the manager loaded (paths from the station record), so
// the loader hands back the manager's instances with the ports it opened for
// this function. The component reads values and, where its procedure needs
// it, sets the inverter rate or zeroes a bench; it never opens or closes a port.

namespace nimla::station {

class StationEnvironment;

enum class BenchSource { Dynamometer, GasBench, SmokeBench };

class BenchDevices {
public:
    explicit BenchDevices(const StationEnvironment& station);
    ~BenchDevices();
    BenchDevices(const BenchDevices&) = delete;
    BenchDevices& operator=(const BenchDevices&) = delete;

    // Reads the source's live values ("speed" -> "12.3"); false with a
    // sentence in error when the library, the port or the device fails.
    bool Read(BenchSource source, std::map<std::string, std::string>& values, std::string& error);
    // Inverter output in Hz; false with the reason when refused or not reached.
    bool SetRate(float hz, std::string& error);
    // Zero command of a bench (GasBench or SmokeBench).
    bool Zero(BenchSource source, std::string& error);

    // For a component that runs outside a calibration function (the tool
    // screens): opens the source's line itself with the station's settings
    // texts, and Release() lets go of what it opened.
    bool Acquire(BenchSource source, const StationEnvironment& station, std::string& error);
    void Release();

private:
    struct Library {
        void* handle = nullptr;
        std::string path;
    };
    void* Entry(Library& library, const char* name, std::string& error);

    Library serial_;
    Library inverter_;
    Library gas_;
    Library smoke_;
    bool ownsDyno_ = false;
    bool ownsGas_ = false;
    bool ownsSmoke_ = false;
};

// "a=1 b=2" -> {a: 1, b: 2}.
std::map<std::string, std::string> ParseValues(const std::string& text);

}  // namespace nimla::station
