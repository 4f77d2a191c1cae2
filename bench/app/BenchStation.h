/*
 * Builds the whole station on disk in the constructor, publishes it through environment variables,
 * and deletes the tree in the destructor. The object therefore has to exist before the
 * QApplication or child process that reads those variables, and has to outlive whatever uses the
 * station. The variables stay set after the tree is gone.
 */
#pragma once
// A station of the benchmarks' own in a temporary directory: the stand-in
// SysENV reading a station file there, the seven function components (one
// small component file under each name), every marker file, and the given
// device libraries. The environment the manager needs is set in this
// process, so children started afterwards inherit it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "manager/FunctionTables.h"

namespace nimla::bench {

// The paths are borrowed, and read only while the constructor writes them into station.ini.
struct BenchDeviceLibraries {
    const char* serial;
    const char* inverter;
    const char* bench;
    const char* smokeBench;
};

class BenchStation {
public:
    BenchStation(const char* component, const BenchDeviceLibraries& devices)
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/nimla-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        namespace fs = std::filesystem;
        fs::create_directories(root_ + "/components");
        fs::create_directories(root_ + "/calib");
        fs::create_directories(root_ + "/markers");
        fs::create_directories(root_ + "/run");
        // An XDG runtime directory must be open to its owner only.
        fs::permissions(root_ + "/run", fs::perms::owner_all);
        for (const char* name : kComponentFileNames)
            fs::copy_file(component, root_ + "/components/" + name, fs::copy_options::overwrite_existing);
        std::ofstream station(root_ + "/station.ini");
        station << "[SysEnv]\n"
                << "calibDataDir=" << root_ << "/calib\n"
                << "componentDir=" << root_ << "/components\n"
                << "toolComponentPath=" << component << "\n"
                << "serialLibPath=" << devices.serial << "\n"
                << "inverterLibPath=" << devices.inverter << "\n"
                << "benchLibPath=" << devices.bench << "\n"
                << "smokeBenchLibPath=" << devices.smokeBench << "\n"
                << "dynoPortSettings=COM6,9600,NONE,8,1\n"
                << "inverterPortSettings=COM7,9600,NONE,8,1\n"
                << "analyserPortSettings=COM3,9600,NONE,8,1\n"
                << "flowMeterPortSettings=COM4,9600,NONE,8,1\n"
                << "smokeMeterPortSettings=COM5,9600,NONE,8,1\n";
        // The marker keys belong to [SysEnv], so this loop has to finish before the [Versions]
        // header is written. markerGas, for one, points at markers/markerGas.mrk under root_.
        for (const char* marker : {"markerDynoGas", "markerDynoSmokeA", "markerDynoSmokeB", "markerSmoke",
                                   "markerDynoGasFlow", "markerDyno", "markerGas"}) {
            const std::string path = root_ + "/markers/" + marker + ".mrk";
            std::ofstream(path) << "marker\n";
            station << marker << "=" << path << "\n";
        }
        station << "[Versions]\nNimlaCalibManager=1.0.0.1\nBrannoc.cal=2.0.1.0\n";
        station.close();
        setenv("NIMLA_STATION_FILE", (root_ + "/station.ini").c_str(), 1);
        setenv("NIMLA_SYSTEM_DIR", NIMLA_STANDIN_SYSENV_DIR, 1);
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        // Overwrite is 0 here, unlike above: a platform the caller already chose, such as xcb,
        // stays.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }

    ~BenchStation()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    const std::string& Root() const { return root_; }
    std::string ComponentFile(const char* name) const { return root_ + "/components/" + name; }

private:
    std::string root_;
};

}  // namespace nimla::bench
