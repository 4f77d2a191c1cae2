/*
 * Lays a throwaway station out below a scratch directory and runs the manager program against it.
 * The constructor makes the directories, copies the templates and writes the filled-in station
 * file last, so an early return leaves Ok() false. Environment() then yields the variables that
 * point a child at this station, and they are what RunCheck() expects. Snapshot() is independent
 * of both and turns a directory tree into a map that can be compared with a later one.
 */
#include "tests/app/StationCheckStation.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace nimla::test {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again without end. The searched text must not be empty, since it would match at
// every position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Sets key=value in the station file, where the key's line stands.
bool SetKey(std::string& ini, const std::string& key, const std::string& value)
{
    // The leading newline keeps a key from matching the tail of a longer one, and it means a key
    // on the very first line is not found. In "\na=1\n" the match is at 0 and the line ends at 4,
    // so the three characters from 1 are replaced. On a last line without a newline the count runs
    // past the end and replace() cuts it to what is left.
    const std::string head = "\n" + key + "=";
    const std::size_t at = ini.find(head);
    if (at == std::string::npos)
        return false;
    const std::size_t end = ini.find('\n', at + 1);
    ini.replace(at + 1, end - at - 1, key + "=" + value);
    return true;
}

}  // namespace

CheckStation::CheckStation(const std::string& scratch, const StationLayout& layout)
{
    base_ = scratch + "/" + layout.dataDirName;
    system_ = scratch + "/system";
    std::error_code ec;
    for (const char* sub : {"", "/calib", "/markers"})
        fs::create_directories(base_ + sub, ec);
    fs::create_directories(system_, ec);
    if (ec)
        return;

    const fs::path templates = fs::path(NIMLA_SOURCE_DIR) / "station/demo/template";
    for (const char* f : {"calib.ini", "CalibResult.ini"})
        fs::copy_file(templates / f, base_ + "/calib/" + f, ec);
    if (layout.marker)
        fs::copy_file(templates / "dyno_gas_flow.mrk", base_ + "/markers/dyno_gas_flow.mrk", ec);
    // A symbolic link can be made to a target that does not exist, so a layout may name a missing
    // library here.
    if (layout.installSysEnv)
        fs::create_symlink(layout.sysEnv.empty() ? std::string(NIMLA_STANDIN_SYSENV) : layout.sysEnv,
                           system_ + "/SysENV.dll", ec);
    if (ec)
        return;

    std::string ini = ReadFile(templates / "station.ini.in");
    ReplaceAll(ini, "@DATA@", base_);
    ReplaceAll(ini, "@BUILD@", NIMLA_BUILD_DIR);
    ReplaceAll(ini, "@PROGRAM@", NIMLA_MANAGER);
    if (layout.ownComponentDir) {
        const fs::path dir = base_ + "/" + layout.componentDirName;
        fs::create_directories(dir, ec);
        for (const auto& entry : fs::directory_iterator(fs::path(NIMLA_BUILD_DIR) / "station/components")) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".cal")
                continue;
            bool left = false;
            for (const std::string& out : layout.leaveOut)
                left = left || out == name;
            if (!left)
                fs::create_symlink(entry.path(), dir / name, ec);
        }
        if (ec || !SetKey(ini, "componentDir", dir.string()) ||
            !SetKey(ini, "loginComponentPath", (dir / "Login.cal").string()) ||
            !SetKey(ini, "toolComponentPath", (dir / "CalibTools.cal").string()))
            return;
    }
    // Applied last, so a case's values win over the paths written above. A key the template lacks
    // is not added: the constructor returns and Ok() stays false.
    for (const auto& [key, value] : layout.set)
        if (!SetKey(ini, key, Expand(value)))
            return;
    std::ofstream(system_ + "/station.ini", std::ios::binary) << ini;
    ok_ = fs::exists(system_ + "/station.ini");
}

QProcessEnvironment CheckStation::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NIMLA_SYSTEM_DIR"), QString::fromStdString(system_));
    env.insert(QStringLiteral("NIMLA_STATION_FILE"), QString::fromStdString(system_ + "/station.ini"));
    // These outrank LANG, so an inherited value would override the language set below.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // A window would need a display, and there is none: a check that made
    // one could not start at all.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

std::string CheckStation::Expand(const std::string& text) const
{
    std::string out = text;
    ReplaceAll(out, "{base}", base_);
    ReplaceAll(out, "{system}", system_);
    ReplaceAll(out, "{build}", NIMLA_BUILD_DIR);
    return out;
}

// An exit code of -1 means the program did not start within 10 s, did not finish within 30 s, or
// crashed. After a crash its output is still returned; after a timeout both outputs are empty.
CheckRun RunCheck(const QStringList& arguments, const QProcessEnvironment& env)
{
    CheckRun run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NIMLA_MANAGER), arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

std::map<std::string, std::string> Snapshot(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        std::error_code ec;
        // Looks at the link itself, not its target, so a link is recorded by where it points and a
        // changed target file does not show.
        const fs::file_status status = entry.symlink_status(ec);
        std::ostringstream facts;
        if (fs::is_symlink(status)) {
            facts << "link " << fs::read_symlink(entry.path(), ec).string();
        } else if (fs::is_regular_file(status)) {
            facts << "file " << entry.file_size(ec) << " "
                  << entry.last_write_time(ec).time_since_epoch().count() << " " << ReadFile(entry.path());
        } else {
            // Directories land here, and their modification time shows entries added or removed.
            facts << "other " << entry.last_write_time(ec).time_since_epoch().count();
        }
        files[entry.path().string()] = facts.str();
    }
    return files;
}

}  // namespace nimla::test
