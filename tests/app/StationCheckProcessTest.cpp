// The station check as the integrator runs it: the real program with
// --check-station against stations laid out on disk, each a variation of the
// demo station, with the lines it must print and its exit status.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Gbk.h"
#include "tests/app/StationCheckStation.h"
#include "tests/support/TestSupport.h"

namespace nimla {
namespace {

using test::CheckRun;
using test::CheckStation;
using test::RunCheck;
using test::StationLayout;

// Arguments after --check-station turn the plain start into a placed one: the check then tests
// marker files and leaves out the login.
const QStringList kPlaced{"0", "40", "40", "1100", "760", "3", "demo", "D01"};

// The expected texts are char16_t literals because narrow literals in this source are GBK bytes,
// while the program's output is compared as UTF-8.
std::string Utf8(const char16_t* text)
{
    return QString::fromUtf16(text).toStdString();
}

std::vector<std::string> Lines(const QByteArray& out)
{
    std::vector<std::string> lines;
    for (const QByteArray& line : out.split('\n'))
        lines.push_back(line.toStdString());
    return lines;
}

// Whole lines are compared. A search for part of a line would let "1001 ...: offered" match the
// placed start's longer "offered (marker file ... found)".
bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

// Owns a temporary directory and removes its tree at the end of the scope. An empty path means the
// directory could not be made: tests assert on that, and the destructor then removes nothing. It
// is declared ahead of the station laid out in it, so it goes last.
class Scratch {
public:
    Scratch() : dir_(testing_support::MakeTempDirectory("nimla-check-")) {}
    ~Scratch()
    {
        if (!dir_.empty())
            testing_support::RemoveTree(dir_);
    }
    const std::string& Path() const { return dir_; }

private:
    std::string dir_;
};

// Whether the platform finds a file by its GBK name when the file system
// holds it under the UTF-8 name: the station record carries GBK paths.
bool PlatformFindsGbkNames(const std::string& utf8Path)
{
    return platform::AnyFileMatches(platform::Utf8ToGbk(utf8Path).c_str());
}

bool IsAscii(const std::string& text)
{
    // The unsigned type matters: where plain char is signed, bytes of 0x80 and above are negative
    // and would never reach the limit.
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// One station with one start. The listed lines must each occur in the output, but neither their
// order nor any further lines are checked, so a row names just the facts its variation is about.
struct CheckCase {
    const char* name;
    StationLayout layout;
    QStringList arguments;  // the start's arguments
    int exitCode;
    std::vector<const char16_t*> lines;  // {base}, {system}, {build} stand for the station's paths
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it, a failing row would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// The station gets component files of its own, so that one can be left out; the expected paths
// therefore lie under {base}/components and not in the build's shared directory.
StationLayout WithoutFyrdel()
{
    StationLayout layout;
    layout.ownComponentDir = true;
    layout.leaveOut = {"Fyrdel.cal"};
    return layout;
}

// The demo station's one marker file is dyno_gas_flow.mrk. Without it, a placed start finds no
// marker for any component that needs one.
StationLayout WithoutMarker()
{
    StationLayout layout;
    layout.marker = false;
    return layout;
}

// This library loads but lacks one entry, which keeps "loads with missing entries" apart from
// "does not load".
StationLayout InverterWithoutSendFreb()
{
    StationLayout layout;
    layout.set["inverterLibPath"] = NIMLA_INVERTER_NO_SEND;
    return layout;
}

// Resolution stops at the first missing entry, so nothing from GetLangueString on is usable. The
// record then stays empty, and the later lines report an empty componentDir and library paths that
// are not set.
StationLayout SysEnvCutAtGetLangueString()
{
    StationLayout layout;
    layout.sysEnv = NIMLA_SYSENV_CUT26;
    return layout;
}

StationLayout NoSysEnv()
{
    StationLayout layout;
    layout.installSysEnv = false;
    return layout;
}

// The text holds a real escape byte; the hexadecimal escape ends at the bracket, which is no hex
// digit. The check must print a question mark in its place and still exit with 0, since odd text
// is not a problem of the station.
StationLayout EscapeInTheRecord()
{
    StationLayout layout;
    layout.set["toolScreenText"] = "red\x1b[31m text";
    return layout;
}

// Both directory names are outside ASCII, so every path in the record has to pass through GBK and
// back before a file is found.
StationLayout ChineseDirectories()
{
    StationLayout layout;
    layout.dataDirName = Utf8(u"标定站");
    layout.ownComponentDir = true;
    layout.componentDirName = Utf8(u"组件");
    return layout;
}

// The exit status is 0 only when no problem is counted. A button that is never offered is no
// problem: the whole demo station lists 1008 as not offered and still exits with 0, and 1016 adds
// nothing to the placed start's single problem. Problems are not counted per button either:
// without a marker, Brannoc.cal alone disables seven buttons, yet the total is 6.
const CheckCase kCases[] = {
    {"DemoStationWhole", StationLayout{}, {}, 0,
     {u"  path: {system}/SysENV.dll (exists)",
      u"  loaded, all 176 entries found (Load gives 1)",
      u"  version: none (GetVers gives 0)",
      u"  manager version: \"1.0.0.1\"",
      u"  componentDir = \"{build}/station/components\" (exists)",
      u"  markerDynoGasFlow = \"{base}/markers/dyno_gas_flow.mrk\" (exists)",
      u"  markerSmoke = \"{base}/markers/smoke.mrk\" (missing)",
      u"  dynoPortSettings = \"COM6,9600,NONE,8,1\" -> port COM6, 9600 baud, parity NONE, 8 data bits, 1 stop bit(s)",
      u"Function buttons (plain start)",
      u"  1001 力矩校准: offered",
      u"  1010 烟度校准: offered",
      u"  1008 惯量测试: not offered: created disabled and its flag cleared on every start",
      u"  Marrowin.cal: {build}/station/components/Marrowin.cal loads, all entries found",
      u"  inverterLibPath: {build}/station/lib/Inverter.so loads, all entries found",
      u"  loginComponentPath: {build}/station/components/Login.cal loads, all entries found",
      u"  toolComponentPath: {build}/station/components/CalibTools.cal loads, all entries found",
      u"result: every function the station's files could offer is offered and every library loads"}},
    {"DemoStationPlaced", StationLayout{}, kPlaced, 1,
     {u"Function buttons (placed start)",
      u"  1001 力矩校准: offered (marker file markerDynoGasFlow found)",
      u"  1007 流量校准: offered (marker file markerDynoGasFlow found)",
      u"  1010 烟度校准: not offered: placed start, no marker file of Quelmir.cal exists; looked for: "
      u"markerSmoke=\"{base}/markers/smoke.mrk\" markerDynoSmokeB=\"{base}/markers/dyno_smoke_b.mrk\" "
      u"markerDynoSmokeA=\"{base}/markers/dyno_smoke_a.mrk\"",
      u"    rule: Quelmir.cal unusable -> buttons 1010 disabled, flags 7 cleared",
      u"  1016 查询校准数据(力矩、滑行、废气、流量): not offered: never offered on a placed start: Marrowin.cal",
      u"  a placed start does not log in",
      u"result: 1 problem(s) found"}},
    {"OneComponentMissing", WithoutFyrdel(), {}, 1,
     {u"  1006 废气校准: not offered: component file missing: {base}/components/Fyrdel.cal",
      u"    rule: Fyrdel.cal unusable -> buttons 1006 disabled, flags 4 cleared",
      u"  1007 流量校准: offered",
      u"  Fyrdel.cal: missing: {base}/components/Fyrdel.cal",
      u"  Pomvel.cal: {base}/components/Pomvel.cal loads, all entries found",
      u"result: 1 problem(s) found"}},
    {"PlacedStartWithNoMarker", WithoutMarker(), kPlaced, 1,
     {u"  markerDynoGasFlow = \"{base}/markers/dyno_gas_flow.mrk\" (missing)",
      u"  1001 力矩校准: not offered: placed start, no marker file of Brannoc.cal exists; looked for: "
      u"markerDynoGas=\"{base}/markers/dyno_gas.mrk\" markerDynoSmokeB=\"{base}/markers/dyno_smoke_b.mrk\" "
      u"markerDynoSmokeA=\"{base}/markers/dyno_smoke_a.mrk\" markerDyno=\"{base}/markers/dyno.mrk\" "
      u"markerDynoGasFlow=\"{base}/markers/dyno_gas_flow.mrk\"",
      u"    rule: Brannoc.cal unusable -> buttons 1001 1003 1004 1005 1012 1013 1018 disabled, flags 0 1 2 3 10 cleared",
      u"  1012 举升器升: not offered: placed start, no marker file of Brannoc.cal exists; looked for: "
      u"markerDynoGas=\"{base}/markers/dyno_gas.mrk\" markerDynoSmokeB=\"{base}/markers/dyno_smoke_b.mrk\" "
      u"markerDynoSmokeA=\"{base}/markers/dyno_smoke_a.mrk\" markerDyno=\"{base}/markers/dyno.mrk\" "
      u"markerDynoGasFlow=\"{base}/markers/dyno_gas_flow.mrk\"",
      u"  1007 流量校准: not offered: placed start, no marker file of Pomvel.cal exists; looked for: "
      u"markerDynoGasFlow=\"{base}/markers/dyno_gas_flow.mrk\"",
      u"  1006 废气校准: not offered: placed start, no marker file of Fyrdel.cal exists; looked for: "
      u"markerDynoGas=\"{base}/markers/dyno_gas.mrk\" markerDynoGasFlow=\"{base}/markers/dyno_gas_flow.mrk\" "
      u"markerGas=\"{base}/markers/gas.mrk\"",
      u"result: 6 problem(s) found"}},
    {"DeviceLibraryMissingAnExport", InverterWithoutSendFreb(), {}, 1,
     {u"  inverterLibPath = \"" NIMLA_INVERTER_NO_SEND "\" (exists)",
      u"  inverterLibPath: " NIMLA_INVERTER_NO_SEND " loads, missing entries: SendFreb",
      u"  serialLibPath: {build}/station/lib/DynoSerial.so loads, all entries found",
      u"result: 1 problem(s) found"}},
    {"SysEnvCutAtAName", SysEnvCutAtGetLangueString(), {}, 1,
     {u"  path: {system}/SysENV.dll (exists)",
      u"  loaded, but entry GetLangueString is missing (Load gives -28); it and every entry after it stay unresolved",
      // The cut-point library fills no record: the check goes on with an empty one, as the manager would.
      u"  componentDir = \"\" (empty)",
      u"  1001 力矩校准: not offered: componentDir is empty, no path is formed for Brannoc.cal",
      // GetVers stands before the cut: the fixture answers 7000 + its position and writes no text.
      u"  version: \"\" (GetVers gives 7018)",
      u"  serialLibPath: not set",
      u"  no device library loads: the manager would show \"通讯库加载失败失败!\"",
      u"  loginComponentPath: not set",
      u"  a plain start needs it: the manager would show \"密码框组件不存在:\" and close"}},
    {"NoSysEnvInTheSystemDirectory", NoSysEnv(), {}, 1,
     {u"  path: {system}/SysENV.dll (missing)",
      u"  does not load: {system}/SysENV.dll: cannot open shared object file: No such file or directory",
      u"  the manager would show \"系统库不存在或者版本错误!\" and end",
      u"  1001 力矩校准: not offered: componentDir is empty, no path is formed for Brannoc.cal"}},
    // A text from the station file cannot steer the terminal.
    {"ControlBytesInTheRecord", EscapeInTheRecord(), {}, 0, {u"  toolScreenText = \"red?[31m text\""}},
    {"ChineseDirectoryNames", ChineseDirectories(), {}, 0,
     {u"  calibDataDir = \"{base}/calib\" (exists)",
      u"  componentDir = \"{base}/组件\" (exists)",
      u"  markerDynoGasFlow = \"{base}/markers/dyno_gas_flow.mrk\" (exists)",
      u"  1006 废气校准: offered",
      u"  Brannoc.cal: {base}/组件/Brannoc.cal loads, all entries found",
      u"  loginComponentPath: {base}/组件/Login.cal loads, all entries found",
      u"result: every function the station's files could offer is offered and every library loads"}},
};

class StationChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(StationChecks, PrintsTheStationsFactsAndExitsByThem)
{
    const CheckCase& c = GetParam();
    Scratch scratch;
    ASSERT_FALSE(scratch.Path().empty());
    CheckStation station(scratch.Path(), c.layout);
    ASSERT_TRUE(station.Ok());
    // The station's base path decides whether a row may be skipped: a row with an ASCII path runs
    // on every platform, while the Chinese one first tries whether its calib directory can be
    // found under the GBK name.
    if (!IsAscii(station.Base()) && !PlatformFindsGbkNames(station.Base() + "/calib"))
        GTEST_SKIP() << "the platform layer does not yet turn the record's GBK paths into the file system's "
                        "UTF-8 names; this row runs once it does";

    QStringList arguments{QStringLiteral("--check-station")};
    arguments += c.arguments;
    const CheckRun run = RunCheck(arguments, station.Environment());
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
    for (const char16_t* expected : c.lines) {
        // The scratch path differs on every run, so the placeholders are filled in from the
        // station that was just laid out.
        const std::string line = station.Expand(Utf8(expected));
        EXPECT_TRUE(HasLine(lines, line)) << "missing line:\n" << line << "\nin:\n" << run.out.toStdString();
    }
}

// The row's name becomes part of the test's name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stations, StationChecks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(StationCheck, WritesNothingTakesNoMarkAndLeavesTheEndFlag)
{
    Scratch scratch;
    CheckStation station(scratch.Path(), StationLayout{});
    ASSERT_TRUE(station.Ok());
    // The manager's start deletes the end flag; the check must not.
    std::ofstream(station.Base() + "/calib/CalibEnd.flg") << "[CalibEnd]\nEndFlag=1\n";
    const std::string runtime = scratch.Path() + "/runtime";
    std::filesystem::create_directories(runtime);
    // Access for the owner alone, as the XDG rules ask of a runtime directory. It lies inside the
    // scratch tree, so the snapshots cover it as well.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment env = station.Environment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));

    // Taken after the end flag and the runtime directory exist; an earlier snapshot would count
    // the test's own files as changes.
    const auto before = test::Snapshot(scratch.Path());
    for (const QStringList& arguments : {QStringList{"--check-station"}, QStringList{"--check-station", "--json"},
                                         QStringList{"--check-station"} + kPlaced}) {
        const CheckRun run = RunCheck(arguments, env);
        // The status is deliberately left open apart from -1: the plain runs may give 0 while the
        // placed run has the missing smoke marker and gives 1.
        EXPECT_NE(run.exitCode, -1) << arguments.join(' ').toStdString();
        EXPECT_FALSE(run.out.isEmpty());
    }
    EXPECT_EQ(test::Snapshot(scratch.Path()), before);
    EXPECT_TRUE(std::filesystem::exists(station.Base() + "/calib/CalibEnd.flg"));
    EXPECT_TRUE(std::filesystem::is_empty(runtime)) << "no socket, no instance mark";
}

// The whole output has to be a single JSON object. The parser refuses text before or after it, so
// a stray line on standard output fails here. On failure an empty object comes back, and the
// caller's expectations then see default values.
QJsonObject JsonOf(const CheckRun& run)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << run.out.toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

// Returns the first object whose key equals the value, type included, so the number 1010 does not
// match the text "1010". With no match the result is empty, and reading its fields gives undefined
// values instead of stopping the test.
QJsonObject Find(const QJsonArray& array, const char* key, const QJsonValue& value)
{
    for (const QJsonValue& v : array)
        if (v.toObject().value(QLatin1String(key)) == value)
            return v.toObject();
    return {};
}

TEST(StationCheck, JsonHoldsTheSameFactsAsOneObject)
{
    Scratch scratch;
    CheckStation station(scratch.Path(), WithoutMarker());
    ASSERT_TRUE(station.Ok());
    // The same station and arguments as the PlacedStartWithNoMarker row, so the 6 problems must
    // agree with the text form.
    const CheckRun run = RunCheck(QStringList{"--check-station", "--json"} + kPlaced, station.Environment());
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject json = JsonOf(run);
    EXPECT_EQ(json.value("start").toString(), "placed");
    EXPECT_EQ(json.value("problems").toInt(), 6);
    EXPECT_EQ(json.value("sysenv").toObject().value("loadResult").toInt(), 1);

    const QJsonObject smoke = Find(json.value("buttons").toArray(), "button", 1010);
    EXPECT_EQ(smoke.value("name").toString(), QString::fromUtf16(u"烟度校准"));
    // The default is true, so that a missing or mistyped "offered" fails; a default of false would
    // let it pass unnoticed. The marker's "exists" is read the same way.
    EXPECT_FALSE(smoke.value("offered").toBool(true));
    EXPECT_EQ(smoke.value("reason").toString(), "noMarker");
    const QJsonArray looked = smoke.value("markersLookedFor").toArray();
    // Asserted because the next lines index into the array. The three markers come in the order in
    // which the text form lists them for Quelmir.cal.
    ASSERT_EQ(looked.size(), 3);
    EXPECT_EQ(looked[0].toObject().value("field").toString(), "markerSmoke");
    EXPECT_EQ(looked[0].toObject().value("path").toString(),
              QString::fromStdString(station.Base() + "/markers/smoke.mrk"));
    EXPECT_FALSE(looked[0].toObject().value("exists").toBool(true));
    EXPECT_EQ(smoke.value("rule").toObject().value("clearsFlags").toArray(), QJsonArray{7});

    const QJsonObject tool = Find(json.value("buttons").toArray(), "button", 1008);
    EXPECT_EQ(tool.value("reason").toString(), "noMarker");  // Skaldor.cal's marker test comes first
    const QJsonObject query = Find(json.value("buttons").toArray(), "button", 1016);
    EXPECT_EQ(query.value("reason").toString(), "neverOnPlacedStart");

    const QJsonObject screenText = Find(json.value("record").toArray(), "field", "toolScreenText");
    EXPECT_EQ(screenText.value("value").toString(), QString::fromUtf16(u"演示站 · 工具屏幕"));
    const QJsonObject port = Find(json.value("record").toArray(), "field", "dynoPortSettings");
    EXPECT_EQ(port.value("port").toString(), "COM6");
    // The rate is a JSON string, as cut from the settings text; toString on a number would give an
    // empty string here.
    EXPECT_EQ(port.value("baud").toString(), "9600");
}

TEST(StationCheck, JsonNamesTheFirstMissingEntryAndTheMissingExports)
{
    Scratch scratch;
    StationLayout layout = SysEnvCutAtGetLangueString();
    CheckStation cut(scratch.Path(), layout);
    ASSERT_TRUE(cut.Ok());
    const QJsonObject sysEnv = JsonOf(RunCheck({"--check-station", "--json"}, cut.Environment()))
                                   .value("sysenv").toObject();
    EXPECT_EQ(sysEnv.value("loadResult").toInt(), -28);
    EXPECT_EQ(sysEnv.value("firstMissingEntry").toString(), "GetLangueString");

    // A directory of its own keeps the second station's files from mixing with those of the first,
    // which is still alive.
    Scratch other;
    CheckStation inverter(other.Path(), InverterWithoutSendFreb());
    ASSERT_TRUE(inverter.Ok());
    const QJsonObject lib = Find(JsonOf(RunCheck({"--check-station", "--json"}, inverter.Environment()))
                                     .value("deviceLibraries").toArray(),
                                 "field", "inverterLibPath");
    // Missing entries do not make the library count as not loaded; the two facts are reported side
    // by side.
    EXPECT_TRUE(lib.value("loads").toBool());
    const QJsonArray missing = lib.value("missingEntries").toArray();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].toObject().value("name").toString(), "SendFreb");
    EXPECT_TRUE(missing[0].toObject().value("calledByManager").toBool());
}

TEST(StationCheck, JsonTextsAreUtf8WhateverTheLocale)
{
    Scratch scratch;
    CheckStation station(scratch.Path(), ChineseDirectories());
    ASSERT_TRUE(station.Ok());
    QProcessEnvironment env = station.Environment();
    // In text form a GBK locale changes the output bytes, as the test of the locales shows. JSON
    // must stay UTF-8, or parsing in JsonOf would already fail on the Chinese names.
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.GBK"));
    const QJsonObject json = JsonOf(RunCheck({"--check-station", "--json"}, env));
    const QJsonObject dir = Find(json.value("record").toArray(), "field", "componentDir");
    // Only the recorded text is compared and not whether the directory is found, so this needs no
    // skip where GBK names cannot be looked up.
    EXPECT_EQ(dir.value("value").toString(), QString::fromStdString(station.Base() + Utf8(u"/组件")));
}

struct LocaleCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    QByteArray expectedLine;  // as the terminal gets its bytes
};

TEST(StationCheck, SpeaksTheLocalesLanguageInItsCodeSet)
{
    Scratch scratch;
    CheckStation station(scratch.Path(), StationLayout{});
    ASSERT_TRUE(station.Ok());
    const QByteArray chineseUtf8 = QString::fromUtf16(u"  1010 烟度校准: 可用").toUtf8();
    // This source's narrow literals are GBK bytes.
    const QByteArray chineseGbk("  1010 烟度校准: 可用");
    // Only the status word is translated; the button's name stays Chinese in an English locale
    // too.
    const QByteArray english = QString::fromUtf16(u"  1010 烟度校准: offered").toUtf8();
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and the rows set two of them against
    // each other to show it. The GB18030 row expects the GBK bytes because these characters are
    // encoded alike in both.
    const LocaleCase cases[] = {
        {"zh_CN.UTF-8", {{"LANG", "zh_CN.UTF-8"}}, chineseUtf8},
        {"zh_CN.GBK", {{"LANG", "zh_CN.GBK"}}, chineseGbk},
        {"zh_CN.GB18030 by LC_ALL", {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "zh_CN.GB18030"}}, chineseGbk},
        {"LC_ALL over LANG", {{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, english},
        {"LC_MESSAGES over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, chineseUtf8},
        {"C", {{"LANG", "C"}}, english},
    };
    for (const LocaleCase& c : cases) {
        // Built afresh for each row, so that an LC_ALL set by one row does not decide the language
        // of the next.
        QProcessEnvironment env = station.Environment();
        for (const auto& [name, value] : c.env)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        const CheckRun run = RunCheck({"--check-station"}, env);
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_TRUE(run.out.split('\n').contains(c.expectedLine)) << c.name << "\n" << run.out.toStdString();
    }
}

TEST(StationCheck, MalformedArgumentsExitWithTwoAndPrintNoFacts)
{
    Scratch scratch;
    CheckStation station(scratch.Path(), StationLayout{});
    ASSERT_TRUE(station.Ok());
    const QStringList malformed[] = {
        {"--check-station", "--jsn"},
        {"--check-station", "--json", "--json"},
        {"--check-station", "--json", "--verbose", "0", "0", "0", "0", "0"},
    };
    for (const QStringList& arguments : malformed) {
        const CheckRun run = RunCheck(arguments, station.Environment());
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        // Usage goes to standard error alone, so a caller that reads the facts from standard
        // output gets nothing to mistake for them.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("usage:"));
    }
    // "--" ends the options: a border switch may begin with "--" itself.
    const CheckRun run = RunCheck({"--check-station", "--", "--json", "0", "0", "0", "0"}, station.Environment());
    // A status of 2 would mean that the arguments were refused. Here they are accepted, and the
    // placed start counts its usual one problem, the missing smoke marker.
    EXPECT_EQ(run.exitCode, 1);
    // This heading belongs to the text form, so it also shows that the "--json" behind "--" was
    // taken as a start argument and not as the option.
    EXPECT_TRUE(run.out.contains("Function buttons (placed start)"));
}

}  // namespace
}  // namespace nimla
