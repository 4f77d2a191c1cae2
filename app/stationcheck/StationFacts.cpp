/*
 * Tries out a station by loading its libraries and testing its paths, and fills one StationFacts
 * for the reports. The system library comes first, because the record it fills supplies the
 * component directory, the markers and the library paths that the later steps use. Availability is
 * then decided from that record and the start kind, and the component, device, login and tool
 * libraries are opened one at a time, searched for their entries and closed. The problem count
 * comes last, as it reads all the other results.
 */
#include "app/stationcheck/StationFacts.h"

#include <cstring>
#include <memory>

#include "app/CommandLineText.h"
#include "devices/DeviceLibrarySet.h"
#include "contracts/LibraryPathsRecord.h"
#include "contracts/SysEnvRecord.h"
#include "platform/DynamicLibrary.h"
#include "platform/Gbk.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla::stationcheck {

namespace {

// What the manager's version texts may hold; the library writes without being told a size.
constexpr std::size_t kVersionBufferSize = 1024;

// The loader's text carries the path in whichever encoding reached the
// loader, and its own words in the system's: UTF-8 is taken back to GBK so
// that every fact is GBK, anything else is GBK already (Windows' ANSI page).
std::string LoaderMessage()
{
    const std::string message = platform::LastLibraryError();
    return IsValidUtf8(message) ? platform::Utf8ToGbk(message) : message;
}

// Opens the library, looks up each name and closes it again; none of the entries is called.
// missing and missingCalled grow together, so an index into one fits the other.
LibraryLook LookAtLibrary(const char* path, const std::vector<const char*>& entries,
                          const std::vector<bool>& called)
{
    LibraryLook look;
    platform::LibraryHandle library = platform::OpenLibrary(path);
    if (library == nullptr) {
        // The error text is fetched right after the failed open, before another loader call can
        // replace it.
        look.loaderMessage = LoaderMessage();
        return look;
    }
    look.loaded = true;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (platform::FindSymbol(library, entries[i]) == nullptr) {
            look.missing.emplace_back(entries[i]);
            // An entry without a flag in called counts as called. Components pass an empty list,
            // so for them each missing entry is a problem.
            look.missingCalled.push_back(i < called.size() ? called[i] : true);
        }
    platform::CloseLibrary(library);
    return look;
}

// Classifies a field by its name alone, so a newly added record field gets its checks from how it
// is spelt: componentDir is a Directory, serialLibPath a File, markerSmoke a Marker. The marker
// prefix is tested first and wins over any ending.
FieldKind KindOfField(const char* name)
{
    const std::string n(name);
    auto endsWith = [&n](const char* tail) {
        const std::size_t len = std::strlen(tail);
        return n.size() >= len && n.compare(n.size() - len, len, tail) == 0;
    };
    if (n.rfind("marker", 0) == 0)
        return FieldKind::Marker;
    if (endsWith("PortSettings"))
        return FieldKind::PortSettings;
    if (endsWith("Dir"))
        return FieldKind::Directory;
    if (endsWith("Path"))
        return FieldKind::File;
    return FieldKind::Text;
}

// Leaves early when no path is formed or the library does not open; the record then stays as the
// caller created it, and the later steps work from that. On the second exit loadResult keeps its
// initial 0, which the reports read as "Load was not called".
void GatherSysEnv(SysEnvFacts& out, SysEnvRecord& record)
{
    char path[SysEnvLibrary::kPathBufferSize];
    out.pathFormed = SysEnvLibrary::LibraryPath(1, path);
    if (!out.pathFormed) {
        out.loadResult = SysEnvLibrary::kMissingEntry;
        return;
    }
    out.path = path;
    out.present = PathExists(path);
    // Load ends the process when the file does not load: open it first, and
    // keep it open across Load so that Load finds it bound already.
    platform::LibraryHandle held = platform::OpenLibrary(path);
    if (held == nullptr) {
        out.loaderMessage = LoaderMessage();
        return;
    }
    SysEnvLibrary& sysEnv = SysEnvLibrary::Instance();
    out.loadResult = sysEnv.Load(1);
    out.loaded = sysEnv.IsLoaded();
    // Load has its own hold on the library by now, so closing this handle does not unbind it;
    // GatherStationFacts unloads it at the end.
    platform::CloseLibrary(held);
    // A cut-point result counts down from -2: -2 gives position 0, -5 gives position 3. A result
    // of -1 would wrap to a huge position, which the range test turns away.
    if (out.loadResult < 0 && out.loadResult != SysEnvLibrary::kMissingEntry) {
        const std::size_t position = static_cast<std::size_t>(-out.loadResult - 2);
        if (position < sysenv::kEntryCount)
            out.firstMissing = sysenv::kNames[position];
    }
    // The record is read even after an incomplete Load, and its fields are terminated before any
    // of them is used as a string.
    sysEnv.GetSysEnv(&record);
    TerminateSysEnvFields(record);

    char version[kVersionBufferSize] = {};
    out.versionResult = sysEnv.GetVers(path, version);
    // Forcing the last byte to zero makes the string built from the buffer end inside it, even if
    // the library left no terminator.
    version[kVersionBufferSize - 1] = '\0';
    out.version = version;

    char manager[kVersionBufferSize] = {};
    const std::int32_t found = sysEnv.GetVers(record.managerFilePath, manager);
    manager[kVersionBufferSize - 1] = '\0';
    // Only a result of 0 selects the fixed text. Any other result, -1000 included, takes the
    // buffer, which is an empty string if nothing was written to it.
    out.managerVersion = found == 0 ? "Ver 1.0.0.1" : manager;
}

void GatherFields(const SysEnvRecord& record, std::vector<RecordField>& fields)
{
// Expands once per record member. The name is a string literal made from the member's spelling, so
// the pointer kept in RecordField stays valid, and the reports can find a marker's value by that
// name.
#define NIMLA_CHECK_FIELD(member, k) \
    fields.push_back(RecordField{}); \
    fields.back().name = #member; \
    fields.back().value = record.member;
    NIMLA_SYSENV_RECORD_FIELDS(NIMLA_CHECK_FIELD)
#undef NIMLA_CHECK_FIELD
    for (RecordField& field : fields) {
        field.kind = KindOfField(field.name);
        switch (field.kind) {
        case FieldKind::Directory:
        case FieldKind::File:
        case FieldKind::Marker:
            field.exists = PathExists(field.value.c_str());
            break;
        case FieldKind::PortSettings:
            ParseSerialSettings(field.settings, field.value.c_str());
            // On Linux a port may be a device path; COMn names no file.
            field.portIsPath = std::strchr(field.settings.port, '/') != nullptr ||
                               std::strchr(field.settings.port, '\\') != nullptr;
            field.portExists = field.portIsPath && PathExists(field.settings.port);
            break;
        case FieldKind::Text:
            break;
        }
    }
}

void GatherDevices(const SysEnvRecord& record, StationFacts& facts)
{
    struct Device {
        const char* field;
        const char* path;
        std::vector<const char*> names;
        std::vector<bool> called;
    };
    // The entry tables have different types, so a generic lambda copies each into the same pair of
    // parallel lists, the name and whether the manager calls it.
    auto table = [](const auto& entries, Device d) {
        for (const DeviceEntryName& e : entries) {
            d.names.push_back(e.name);
            d.called.push_back(e.called);
        }
        return d;
    };
    const std::array<Device, 4> devices{
        table(SerialDeviceLibrary::kEntryNames, {"serialLibPath", record.serialLibPath, {}, {}}),
        table(BenchLibrary::kEntryNames, {"benchLibPath", record.benchLibPath, {}, {}}),
        table(SmokeBenchLibrary::kEntryNames, {"smokeBenchLibPath", record.smokeBenchLibPath, {}, {}}),
        table(InverterLibrary::kEntryNames, {"inverterLibPath", record.inverterLibPath, {}, {}}),
    };
    for (std::size_t i = 0; i < devices.size(); ++i) {
        DeviceFacts& out = facts.devices[i];
        out.field = devices[i].field;
        // A path as long as the field leaves no room for its terminating zero, hence >= and not >.
        out.path = devices[i].path;
        // The window hands a path on whole or not at all (a cut path names another file).
        out.tooLong = out.path.size() >= kLibraryPathWidth;
        // Such a path is not opened, so look keeps its defaults; the reports test the same two
        // conditions before they print it.
        if (out.path.empty() || out.tooLong)
            continue;
        out.look = LookAtLibrary(out.path.c_str(), devices[i].names, devices[i].called);
        facts.anyDeviceLoaded = facts.anyDeviceLoaded || out.look.loaded;
    }
}

void GatherNamedComponent(NamedComponentFacts& out, const char* field, const char* path, int which)
{
    out.field = field;
    out.path = path;
    // The limit counts the terminating zero: 259 characters fit, 260 do not.
    out.tooLong = out.path.size() >= 260;
    out.present = PathExists(path);
    if (!out.path.empty() && !out.tooLong)
        out.look = LookAtLibrary(path, ComponentEntries(which), {});
}

// A missing entry that the manager does not call leaves the library healthy; one that it calls
// does not.
bool LookHealthy(const LibraryLook& look)
{
    if (!look.loaded)
        return false;
    for (bool called : look.missingCalled)
        if (called)
            return false;
    return true;
}

int CountProblems(const StationFacts& facts)
{
    int problems = 0;
    if (facts.sysEnv.loadResult != 1)
        ++problems;
    // One problem per component held back, however many buttons it serves.
    // The data query on a placed start and the tool button are offered by no
    // station: no station's files can change that.
    for (const ComponentDecision& d : facts.availability.components)
        if (!d.Usable() && d.reason != UnusableReason::NeverOnPlacedStart)
            ++problems;
    // Only files that are present are judged here, so an absent component is not counted a second
    // time by this loop.
    for (const ComponentFacts& c : facts.components)
        if (c.present && !LookHealthy(c.look))
            ++problems;
    // An unset device path is no problem by itself, but having no loadable device library at all
    // is one more. Four unset paths give 1 problem; one set path that fails to load beside three
    // unset ones gives 2.
    for (const DeviceFacts& d : facts.devices)
        if (d.tooLong || (!d.path.empty() && !LookHealthy(d.look)))
            ++problems;
    if (!facts.anyDeviceLoaded)
        ++problems;
    for (const NamedComponentFacts* n : {&facts.login, &facts.tool}) {
        const bool configured = !n->path.empty();
        // On a plain start an unset login path is a problem, because needed is set and nothing was
        // loaded. The tool component never has needed set, so it counts only when a path is
        // configured.
        if ((configured || n->needed) && (n->tooLong || !LookHealthy(n->look)))
            ++problems;
    }
    return problems;
}

}  // namespace

std::vector<const char*> ComponentEntries(int component)
{
    if (component == kLoginComponent)
        return {"ExtDoModal", "ExtStop"};
    if (component == kToolComponent)
        return {"ExtUseDB", "ExtInit", "ExtPrintScreen", "ExtRelease"};
    if (component == kMarrowin)
        return {"ExtShow", "ExtParamSave"};
    return {"ExtShow"};
}

// These names must match the record's member names letter for letter: the reports compare them
// with RecordField::name to find a marker's path, and a mismatch would show an empty value.
const char* MarkerFieldName(Marker marker)
{
    switch (marker) {
    case Marker::DynoGas: return "markerDynoGas";
    case Marker::DynoSmokeA: return "markerDynoSmokeA";
    case Marker::DynoSmokeB: return "markerDynoSmokeB";
    case Marker::Smoke: return "markerSmoke";
    case Marker::DynoGasFlow: return "markerDynoGasFlow";
    case Marker::Dyno: return "markerDyno";
    case Marker::Gas: return "markerGas";
    }
    return "";
}

// Gives an empty string for a button that has no entry in kButtonLooks.
const char* ButtonName(int button)
{
    for (const ButtonLook& look : kButtonLooks)
        if (look.button == button)
            return look.tooltip;
    return "";
}

// Expects a fresh StationFacts, since fields and buttons are appended to and not cleared first.
void GatherStationFacts(const std::vector<std::string>& gbkArguments, StationFacts& facts)
{
    facts.line = ParseCommandLine(gbkArguments);
    // The record is large; the manager's own is static, this one lives for the check.
    auto record = std::make_unique<SysEnvRecord>();
    GatherSysEnv(facts.sysEnv, *record);
    GatherFields(*record, facts.fields);

    facts.availability = DecideFunctionAvailability(record->componentDir, StationMarkers(*record), facts.line.placed);
    for (int button : kAvailabilityButtons)
        facts.buttons.push_back(DecideButton(facts.availability, button));
    for (int component = 0; component < kComponentCount; ++component) {
        const ComponentDecision& d = facts.availability.components[component];
        // A component is opened whenever its file exists, even if the availability rules hold it
        // back, so a library that does not load shows up as well.
        facts.components[component].present = d.exists;
        if (d.exists)
            facts.components[component].look = LookAtLibrary(d.path, ComponentEntries(component), {});
    }
    GatherDevices(*record, facts);
    facts.login.needed = !facts.line.placed;
    GatherNamedComponent(facts.login, "loginComponentPath", record->loginComponentPath, kLoginComponent);
    GatherNamedComponent(facts.tool, "toolComponentPath", record->toolComponentPath, kToolComponent);

    SysEnvLibrary::Instance().Unload();
    facts.problems = CountProblems(facts);
}

}  // namespace nimla::stationcheck
