/*
 * Turns the gathered facts into one JSON object by joining strings, without a JSON library.
 * StationReportJson writes the outer object and calls one helper for each kind of part; the
 * helpers return text and keep no state. Texts from the station pass through Str, which converts
 * and escapes them, while fixed codes and numbers are written directly. Keys whose value would
 * mean nothing, such as the loader message of a library that loaded, are left out, so a reader
 * must allow for absent keys.
 */
#include <cstdio>

#include "app/stationcheck/StationReport.h"
#include "platform/Gbk.h"

namespace nimla::stationcheck {

namespace {

// Texts go in as GBK and come out as UTF-8 JSON strings; the conversion never
// fails (a broken byte becomes U+FFFD), so the object is always valid.
std::string Str(std::string_view gbk)
{
    // Conversion has to come before escaping: the second byte of a GBK character can be 0x5C, the
    // backslash, and escaping the GBK bytes would split that character. In UTF-8 the bytes of a
    // multi-byte character are all 0x80 or above and match none of the cases.
    const std::string utf8 = platform::GbkToUtf8(gbk);
    std::string out = "\"";
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and fall
    // under the c < 0x20 test.
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string Bool(bool b)
{
    return b ? "true" : "false";
}

// Programs read these codes, so they are part of the output format and should stay the same if an
// enumerator is renamed. The return after the switch serves only a value outside the listed
// enumerators.
const char* ReasonCode(UnusableReason reason)
{
    switch (reason) {
    case UnusableReason::None: return "none";
    case UnusableReason::NoComponentDirectory: return "noComponentDirectory";
    case UnusableReason::ComponentPathTooLong: return "componentPathTooLong";
    case UnusableReason::ComponentMissing: return "componentMissing";
    case UnusableReason::NoMarker: return "noMarker";
    case UnusableReason::NeverOnPlacedStart: return "neverOnPlacedStart";
    }
    return "none";
}

const char* KindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Directory: return "directory";
    case FieldKind::File: return "file";
    case FieldKind::Marker: return "marker";
    case FieldKind::PortSettings: return "portSettings";
    case FieldKind::Text: return "text";
    }
    return "text";
}

// Returns members without the enclosing braces, so the caller can place them after a comma in its
// own object. For a library that did not load, missingEntries is empty because nothing was looked
// up, so loads has to be read first.
std::string Look(const LibraryLook& look)
{
    std::string out = "\"loads\":" + Bool(look.loaded);
    if (!look.loaded)
        out += ",\"loaderMessage\":" + Str(look.loaderMessage);
    out += ",\"missingEntries\":[";
    for (std::size_t i = 0; i < look.missing.size(); ++i)
        out += std::string(i ? "," : "") + "{\"name\":" + Str(look.missing[i]) +
               ",\"calledByManager\":" + Bool(look.missingCalled[i]) + "}";
    return out + "]";
}

// When a path was formed but the library did not open, loadResult is left out: Load was not
// called, and the 0 in the facts is only the initial value.
std::string SysEnv(const SysEnvFacts& s)
{
    std::string out = "{\"pathFormed\":" + Bool(s.pathFormed) + ",\"path\":" + Str(s.path) +
                      ",\"present\":" + Bool(s.present) + ",\"loads\":" + Bool(s.loaded);
    if (!s.loaded && s.pathFormed)
        out += ",\"loaderMessage\":" + Str(s.loaderMessage);
    if (s.loaded || !s.pathFormed)
        out += ",\"loadResult\":" + std::to_string(s.loadResult);
    out += ",\"firstMissingEntry\":" + (s.firstMissing.empty() ? std::string("null") : Str(s.firstMissing));
    if (s.loaded) {
        // Both 0 and -1000, the missing entry's result, mean that there is no version text, so
        // version becomes null.
        const bool known = s.versionResult != 0 && s.versionResult != -1000;
        out += ",\"version\":" + (known ? Str(s.version) : std::string("null"));
        out += ",\"managerVersion\":" + Str(s.managerVersion);
    }
    return out + "}";
}

// Port settings are written both whole, as value, and split. The parts stay strings, baud and bits
// included, because the record holds them as text.
std::string Field(const RecordField& f)
{
    std::string out = "{\"field\":" + Str(f.name) + ",\"kind\":\"" + KindName(f.kind) + "\",\"value\":" + Str(f.value);
    switch (f.kind) {
    case FieldKind::Directory:
    case FieldKind::File:
    case FieldKind::Marker:
        out += ",\"exists\":" + Bool(f.exists);
        break;
    case FieldKind::PortSettings:
        out += ",\"port\":" + Str(f.settings.port) + ",\"baud\":" + Str(f.settings.baud) +
               ",\"parity\":" + Str(f.settings.parity) + ",\"dataBits\":" + Str(f.settings.dataBits) +
               ",\"stopBits\":" + Str(f.settings.stopBits);
        // A port such as COM3 names no file and was not tested, so portExists is omitted and not
        // given as false.
        if (f.portIsPath)
            out += ",\"portExists\":" + Bool(f.portExists);
        break;
    case FieldKind::Text:
        break;
    }
    return out + "}";
}

// b.component indexes the decisions, file names, marker tests and unusable rules alike, so those
// tables must keep the same order. A button that no station offers has the reason None; it gets
// the code neverOffered, to set it apart from an offered button, whose code is none.
std::string Button(const StationFacts& facts, const ButtonDecision& b)
{
    const ComponentDecision& d = facts.availability.components[b.component];
    std::string out = "{\"button\":" + std::to_string(b.button) + ",\"name\":" + Str(ButtonName(b.button)) +
                      ",\"component\":" + Str(kComponentFileNames[b.component]) + ",\"offered\":" + Bool(b.offered) +
                      ",\"reason\":\"" + (b.reason == UnusableReason::None && b.neverOffered ? "neverOffered"
                                                                                              : ReasonCode(b.reason)) +
                      "\"";
    if (b.reason == UnusableReason::ComponentMissing)
        out += ",\"componentPath\":" + Str(d.path);
    if (d.markerTested) {
        out += ",\"markersLookedFor\":[";
        const MarkerTest& test = kMarkerTests[b.component];
        for (int i = 0; i < test.count; ++i) {
            const char* name = MarkerFieldName(test.markers[i]);
            std::string value;
            bool exists = false;
            // The marker test knows only which markers it looked at; their paths and whether they
            // exist come from the record fields, matched by name. Without a match the path stays
            // empty and exists false.
            for (const RecordField& r : facts.fields)
                if (std::string(r.name) == name) {
                    value = r.value;
                    exists = r.exists;
                }
            out += std::string(i ? "," : "") + "{\"field\":" + Str(name) + ",\"path\":" + Str(value) +
                   ",\"exists\":" + Bool(exists) + "}";
        }
        out += "]";
        // markerFound is a position in this component's marker list, not a Marker value; it is
        // negative when none was found.
        if (d.markerFound >= 0)
            out += ",\"markerFound\":" + Str(MarkerFieldName(test.markers[d.markerFound]));
    }
    // Present only when a reason holds the component back. It lists all the buttons and flags the
    // rule affects, so buttons that share a component repeat the same rule.
    if (b.reason != UnusableReason::None) {
        const UnusableRule& rule = kUnusableRules[b.component];
        out += ",\"rule\":{\"disables\":[";
        for (int i = 0; i < rule.buttonCount; ++i)
            out += std::string(i ? "," : "") + std::to_string(rule.buttons[i]);
        out += "],\"clearsFlags\":[";
        for (int i = 0; i < rule.flagCount; ++i)
            out += std::string(i ? "," : "") + std::to_string(rule.flags[i]);
        out += "]}";
    }
    return out + "}";
}

std::string Named(const NamedComponentFacts& n)
{
    std::string out = "{\"field\":" + Str(n.field) + ",\"path\":" + Str(n.path) + ",\"tooLong\":" + Bool(n.tooLong) +
                      ",\"present\":" + Bool(n.present) + ",\"needed\":" + Bool(n.needed);
    // The same condition under which GatherNamedComponent opens the library; otherwise look holds
    // only defaults and would read as a failed load.
    if (!n.path.empty() && !n.tooLong)
        out.append(",").append(Look(n.look));
    return out + "}";
}

}  // namespace

// Commas are written before each element except the first, so empty lists come out as [] and no
// list ends in a comma.
std::string StationReportJson(const StationFacts& facts)
{
    std::string out = "{\"start\":\"" + std::string(facts.line.placed ? "placed" : "plain") + "\"";
    out += ",\"sysenv\":" + SysEnv(facts.sysEnv);
    out += ",\"record\":[";
    for (std::size_t i = 0; i < facts.fields.size(); ++i)
        out.append(i ? "," : "").append(Field(facts.fields[i]));
    out += "],\"buttons\":[";
    for (std::size_t i = 0; i < facts.buttons.size(); ++i)
        out.append(i ? "," : "").append(Button(facts, facts.buttons[i]));
    out += "],\"components\":[";
    // The decision and the look for a component share the index c. path comes from the decision,
    // so it is also given for a file that is not present.
    for (int c = 0; c < kComponentCount; ++c) {
        const ComponentDecision& d = facts.availability.components[c];
        out += std::string(c ? "," : "") + "{\"file\":" + Str(kComponentFileNames[c]) + ",\"path\":" + Str(d.path) +
               ",\"present\":" + Bool(facts.components[c].present);
        if (facts.components[c].present)
            out.append(",").append(Look(facts.components[c].look));
        out += "}";
    }
    out += "],\"deviceLibraries\":[";
    for (std::size_t i = 0; i < facts.devices.size(); ++i) {
        const DeviceFacts& d = facts.devices[i];
        out += std::string(i ? "," : "") + "{\"field\":" + Str(d.field) + ",\"path\":" + Str(d.path) +
               ",\"tooLong\":" + Bool(d.tooLong);
        if (!d.path.empty() && !d.tooLong)
            out += "," + Look(d.look);
        out += "}";
    }
    out += "],\"anyDeviceLibraryLoads\":" + Bool(facts.anyDeviceLoaded);
    out += ",\"login\":" + Named(facts.login) + ",\"tool\":" + Named(facts.tool);
    // The count is the one that decides the exit status, so the two agree.
    out += ",\"problems\":" + std::to_string(facts.problems) + "}\n";
    return out;
}

}  // namespace nimla::stationcheck
