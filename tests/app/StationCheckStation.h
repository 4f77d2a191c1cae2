#pragma once
// A station laid out on disk as the demo station is (station/demo/prepare.sh):
// a system directory with SysENV.dll and the station file, calibration data,
// marker files, the built components and device libraries. What a case
// changes is said in its StationLayout; the rest is the demo station whole.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace nimla::test {

struct StationLayout {
    std::string dataDirName = "station";      // the station's directory below the scratch directory
    bool ownComponentDir = false;             // the components linked into a directory of the station's own
    std::string componentDirName = "components";
    std::vector<std::string> leaveOut;        // component files left out of that directory
    bool marker = true;                       // the demo's one marker file is there
    bool installSysEnv = true;
    std::string sysEnv;                       // the SysENV.dll to install; empty: the stand-in
    std::map<std::string, std::string> set;   // station file keys given another value ({base}, {build})
};

class CheckStation {
public:
    // Lays the station out; Ok() tells whether that worked.
    CheckStation(const std::string& scratch, const StationLayout& layout);

    bool Ok() const { return ok_; }
    const std::string& Base() const { return base_; }
    const std::string& SystemDir() const { return system_; }
    QProcessEnvironment Environment() const;

    // {base}, {build} and {system} in a text become this station's paths.
    std::string Expand(const std::string& text) const;

private:
    bool ok_ = false;
    std::string base_;
    std::string system_;
};

struct CheckRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CheckRun RunCheck(const QStringList& arguments, const QProcessEnvironment& env);

// Every file under a directory with its size, modification time and bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir);

}  // namespace nimla::test
