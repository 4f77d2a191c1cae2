#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/SerialSettings.h"
#include "manager/CommandLine.h"
#include "manager/FunctionAvailability.h"

// What the station check finds on a station, gathered as the manager's start
// would meet it: SysENV from the system directory, the record it fills, the
// availability rules for the start kind, the libraries the manager loads.
// Every text is GBK, as the record and the libraries give it. No toolkit, no
// window, nothing written: the libraries are opened, looked into and freed.

namespace nimla::stationcheck {

// An outside library opened once to see whether the manager could use it.
struct LibraryLook {
    bool loaded = false;
    std::string loaderMessage;        // when it did not load
    std::vector<std::string> missing;  // entries the manager looks up that it lacks
    std::vector<bool> missingCalled;   // per missing entry: the manager calls it
};

struct SysEnvFacts {
    bool pathFormed = false;  // false: no usable system directory (Load gives -1000)
    std::string path;
    bool present = false;
    bool loaded = false;
    std::string loaderMessage;
    std::int32_t loadResult = 0;
    std::string firstMissing;  // the name a cut-point result stands for
    std::int32_t versionResult = 0;
    std::string version;         // GetVers of the library file
    std::string managerVersion;  // as the manager forms it from managerFilePath
};

enum class FieldKind { Directory, File, Marker, PortSettings, Text };

struct RecordField {
    const char* name = "";
    FieldKind kind = FieldKind::Text;
    std::string value;
    bool exists = false;           // Directory, File, Marker
    SerialSettings settings;       // PortSettings, split as the manager splits it
    bool portIsPath = false;       // the port names a file (a device path)
    bool portExists = false;
};

struct ComponentFacts {
    bool present = false;
    LibraryLook look;  // only when present
};

struct DeviceFacts {
    const char* field = "";  // the record field holding its path
    std::string path;
    bool tooLong = false;  // does not fit the 249 characters of a library path field
    LibraryLook look;      // only when a path is set
};

// The login or the tool component, by its record path.
struct NamedComponentFacts {
    const char* field = "";
    std::string path;
    bool tooLong = false;  // does not fit the 259 characters of a component file name
    bool present = false;
    LibraryLook look;
    bool needed = false;  // the start cannot do without it (the login on a plain start)
};

struct StationFacts {
    CommandLine line;
    SysEnvFacts sysEnv;
    std::vector<RecordField> fields;
    FunctionAvailability availability;
    std::vector<ButtonDecision> buttons;
    std::array<ComponentFacts, kComponentCount> components;
    std::array<DeviceFacts, 4> devices;  // serial, bench, smoke bench, inverter
    bool anyDeviceLoaded = false;        // LoadAll's result
    NamedComponentFacts login;
    NamedComponentFacts tool;
    int problems = 0;
};

// gbkArguments: position 0 is the program, the rest the start's arguments.
void GatherStationFacts(const std::vector<std::string>& gbkArguments, StationFacts& facts);

// The entries the manager looks up in a component of the given index, in the
// login component (-1) and in the tool component (-2).
std::vector<const char*> ComponentEntries(int component);
inline constexpr int kLoginComponent = -1;
inline constexpr int kToolComponent = -2;

// The record field name of a station marker.
const char* MarkerFieldName(Marker marker);

// A button's name as the window shows it (its tooltip text or key, GBK).
const char* ButtonName(int button);

}  // namespace nimla::stationcheck
