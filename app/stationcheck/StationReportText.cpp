/*
 * Writes the gathered facts as indented lines for a person at a terminal, in Chinese or English.
 * StationReportText passes one Writer through the four sections, which append to it in turn:
 * system library, record, buttons, libraries; the verdict follows. The small helpers return
 * phrases and leave the adding of lines to the sections. Literals are joined to record texts
 * without conversion, so the Chinese ones must be GBK in the built program, as the caller expects
 * of the whole report.
 */
#include <cstdio>

#include "app/stationcheck/StationReport.h"
#include "sysenv/SysEnvLibrary.h"

namespace nimla::stationcheck {

namespace {

// Collects the report and holds the language choice. T picks one of two wordings, so each call
// must give both, even if one is empty.
class Writer {
public:
    explicit Writer(bool chinese) : zh_(chinese) {}
    const char* T(const char* zh, const char* en) const { return zh_ ? zh : en; }
    // Record texts and loader messages come from outside: a control byte in
    // one must not steer the terminal. GBK trail bytes are never below 0x40.
    void Line(std::string text)
    {
        // The cast keeps GBK bytes from 0x80 up out of the test where char is signed. 0x7F is no
        // GBK trail byte either, so no character is cut. An escape byte 0x1B becomes '?', and so
        // does a line break inside a text, which keeps each call to one line of output.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '?';
        out_ += text + "\n";
    }
    // Moves the text out, so it is meant as the last call on a Writer.
    std::string Take() { return std::move(out_); }

private:
    bool zh_;
    std::string out_;
};

std::string Number(long long n)
{
    return std::to_string(n);
}

std::string Exists(const Writer& w, bool exists)
{
    return exists ? w.T("存在", "exists") : w.T("不存在", "missing");
}

// Only entries the manager does not call get a remark: with A called and B not, the English reads
// "missing entries: A B (not called by the manager)".
std::string Entries(const Writer& w, const LibraryLook& look)
{
    if (look.missing.empty())
        return w.T("入口齐全", "all entries found");
    std::string text = w.T("缺少入口:", "missing entries:");
    for (std::size_t i = 0; i < look.missing.size(); ++i) {
        text += " " + look.missing[i];
        if (!look.missingCalled[i])
            text += w.T("(管理器不调用)", " (not called by the manager)");
    }
    return text;
}

// loaded is tested first because a library that did not load has an empty missing list, which
// Entries would report as all entries found.
std::string Look(const Writer& w, const LibraryLook& look)
{
    if (!look.loaded)
        return std::string(w.T("无法加载: ", "does not load: ")) + look.loaderMessage;
    return std::string(w.T("可加载, ", "loads, ")) + Entries(w, look);
}

// Tells four outcomes apart: no path, a file that does not open, a complete load and a load that
// stopped at a missing entry. The first two return early, as there is no version to show.
void SysEnvSection(Writer& w, const SysEnvFacts& s)
{
    w.Line(w.T("系统环境库 SysENV", "System environment library SysENV"));
    if (!s.pathFormed) {
        w.Line(std::string("  ") + w.T("无可用的系统目录 (Load 返回 -1000)", "no usable system directory (Load gives -1000)"));
        return;
    }
    w.Line(std::string("  ") + w.T("路径: ", "path: ") + s.path + " (" + Exists(w, s.present) + ")");
    // A loadResult of 0 is the initial value, left in place when the file did not open and Load
    // was not called.
    if (!s.loaded && s.loadResult == 0) {
        w.Line(std::string("  ") + w.T("无法加载: ", "does not load: ") + s.loaderMessage);
        w.Line(std::string("  ") + w.T("管理器此时显示 \"系统库不存在或者版本错误!\" 并退出",
                                       "the manager would show \"系统库不存在或者版本错误!\" and end"));
        return;
    }
    if (s.loadResult == 1)
        w.Line(std::string("  ") + w.T("已加载, 176 个入口齐全 (Load 返回 1)", "loaded, all 176 entries found (Load gives 1)"));
    else
        w.Line(std::string("  ") + w.T("已加载, 但缺少入口 ", "loaded, but entry ") + s.firstMissing +
               w.T(" (Load 返回 ", " is missing (Load gives ") + Number(s.loadResult) +
               w.T("), 其后的入口均未解析", "); it and every entry after it stay unresolved"));
    // -1000 is the missing entry's result, which the manager cannot tell from success.
    if (s.versionResult != 0 && s.versionResult != SysEnvLibrary::kMissingEntry)
        w.Line(std::string("  ") + w.T("版本: \"", "version: \"") + s.version + w.T("\" (GetVers 返回 ", "\" (GetVers gives ") +
               Number(s.versionResult) + ")");
    else
        w.Line(std::string("  ") + w.T("版本: 无 (GetVers 返回 ", "version: none (GetVers gives ") +
               Number(s.versionResult) + ")");
    // Shown even when the version above is given as none, since it comes from a separate GetVers
    // call on managerFilePath.
    w.Line(std::string("  ") + w.T("管理器版本: \"", "manager version: \"") + s.managerVersion + "\"");
}

void RecordSection(Writer& w, const StationFacts& f)
{
    w.Line(w.T("系统环境记录", "Station record"));
    for (const RecordField& field : f.fields) {
        std::string line = std::string("  ") + field.name + " = \"" + field.value + "\"";
        switch (field.kind) {
        case FieldKind::Directory:
        case FieldKind::File:
        case FieldKind::Marker:
            // An empty field is shown as empty and not as missing, so an unset path can be told
            // from one that names an absent file.
            if (!field.value.empty())
                line += " (" + Exists(w, field.exists) + ")";
            else
                line += w.T(" (空)", " (empty)");
            break;
        case FieldKind::PortSettings:
            line += std::string(w.T(" -> 端口 ", " -> port ")) + field.settings.port + ", " + field.settings.baud +
                    w.T(" 波特, 校验 ", " baud, parity ") + field.settings.parity + ", " + field.settings.dataBits +
                    w.T(" 数据位, ", " data bits, ") + field.settings.stopBits + w.T(" 停止位", " stop bit(s)");
            // Existence is shown only for a port that is a path; for a COM port nothing was
            // tested.
            if (field.portIsPath)
                line += " (" + Exists(w, field.portExists) + ")";
            break;
        case FieldKind::Text:
            break;
        }
        w.Line(line);
    }
}

std::string ComponentName(int component)
{
    return kComponentFileNames[component];
}

// Explains why a button is not offered; ButtonsSection calls it only for such buttons. The reason
// None therefore means a button that no station offers, and it leaves the switch for the text at
// the end. Sentences are joined from parts before and after the component name, because the two
// languages place it differently; an empty part means that language needs nothing there.
std::string Reason(const Writer& w, const StationFacts& f, const ButtonDecision& b)
{
    const ComponentDecision& d = f.availability.components[b.component];
    const std::string name = ComponentName(b.component);
    switch (b.reason) {
    case UnusableReason::None:
        break;
    case UnusableReason::NoComponentDirectory:
        return w.T("componentDir 为空, 无法组成 ", "componentDir is empty, no path is formed for ") + name +
               w.T(" 的路径", "");
    case UnusableReason::ComponentPathTooLong:
        return name + w.T(" 的路径超过 299 个字符", ": its path is longer than 299 characters");
    case UnusableReason::ComponentMissing:
        return std::string(w.T("组件文件不存在: ", "component file missing: ")) + d.path;
    case UnusableReason::NoMarker: {
        std::string text = std::string(w.T("定位启动, 未找到 ", "placed start, no marker file of ")) + name +
                           w.T(" 的任何标志文件; 查找了:", " exists; looked for:");
        const MarkerTest& test = kMarkerTests[b.component];
        for (int i = 0; i < test.count; ++i) {
            const char* field = MarkerFieldName(test.markers[i]);
            std::string value;
            // The decision does not carry the marker paths, so they are looked up in the record
            // fields by name. An unset marker shows as field="", which tells the integrator which
            // field to fill.
            for (const RecordField& r : f.fields)
                if (std::string(r.name) == field)
                    value = r.value;
            text += std::string(" ") + field + "=\"" + value + "\"";
        }
        return text;
    }
    case UnusableReason::NeverOnPlacedStart:
        return std::string(w.T("定位启动时从不提供 ", "never offered on a placed start: ")) + name;
    }
    return w.T("按钮由模板创建为禁用, 其标志每次启动都被清除", "created disabled and its flag cleared on every start");
}

// Builds one sentence around two number lists. For buttons 5 and 6 and flag 2 the English ends
// "unusable -> buttons 5 6 disabled, flags 2 cleared"; the Chinese puts its verbs before the
// numbers and so has an empty last part.
std::string Rule(const Writer& w, int component)
{
    const UnusableRule& rule = kUnusableRules[component];
    std::string text = std::string(w.T("规则: ", "rule: ")) + ComponentName(component) +
                       w.T(" 不可用 -> 禁用按钮", " unusable -> buttons");
    for (int i = 0; i < rule.buttonCount; ++i)
        text.append(" ").append(Number(rule.buttons[i]));
    text += w.T(", 清除标志", " disabled, flags");
    for (int i = 0; i < rule.flagCount; ++i)
        text.append(" ").append(Number(rule.flags[i]));
    return text + w.T("", " cleared");
}

void ButtonsSection(Writer& w, const StationFacts& f)
{
    w.Line(std::string(w.T("功能按钮 (", "Function buttons (")) +
           (f.line.placed ? w.T("定位启动", "placed start") : w.T("普通启动", "plain start")) + ")");
    for (const ButtonDecision& b : f.buttons) {
        std::string line = "  " + Number(b.button) + " " + ButtonName(b.button) + ": ";
        if (b.offered) {
            line += w.T("可用", "offered");
            const ComponentDecision& d = f.availability.components[b.component];
            // Negative when no marker was found or none was looked for; the button is then offered
            // without naming a marker file.
            if (d.markerFound >= 0)
                line += std::string(w.T(" (找到标志文件 ", " (marker file ")) +
                        MarkerFieldName(kMarkerTests[b.component].markers[d.markerFound]) + w.T(")", " found)");
            w.Line(line);
            continue;
        }
        line += std::string(w.T("不可用: ", "not offered: ")) + Reason(w, f, b);
        w.Line(line);
        // A button that no station offers has no component at fault, so no rule is shown for it.
        if (b.reason != UnusableReason::None)
            w.Line("    " + Rule(w, b.component));
    }
}

void LibrariesSection(Writer& w, const StationFacts& f)
{
    w.Line(w.T("组件", "Components"));
    for (int c = 0; c < kComponentCount; ++c) {
        const ComponentFacts& facts = f.components[c];
        const ComponentDecision& d = f.availability.components[c];
        std::string line = "  " + ComponentName(c) + ": ";
        // An absent component with a path is shown with it; an empty path means there was none to
        // look for, as when componentDir is empty.
        if (!facts.present)
            line += d.path[0] != '\0' ? std::string(w.T("不存在: ", "missing: ")) + d.path
                                      : std::string(w.T("无路径", "no path"));
        else
            line += std::string(d.path) + " " + Look(w, facts.look);
        w.Line(line);
    }
    w.Line(w.T("设备通讯库", "Device libraries"));
    for (const DeviceFacts& d : f.devices) {
        std::string line = std::string("  ") + d.field + ": ";
        // Same order of tests as in GatherDevices, so Look is reached only for a library that was
        // really tried. An absent file is not reported separately here: it appears through the
        // loader's message.
        if (d.path.empty())
            line += w.T("未设置", "not set");
        else if (d.tooLong)
            line += d.path + w.T(" 超过 249 个字符, 不会被加载", " is longer than 249 characters and is not loaded");
        else
            line += d.path + " " + Look(w, d.look);
        w.Line(line);
    }
    if (!f.anyDeviceLoaded)
        w.Line(std::string("  ") + w.T("没有可加载的设备通讯库: 管理器将显示 \"通讯库加载失败失败!\"",
                                       "no device library loads: the manager would show \"通讯库加载失败失败!\""));
    for (const NamedComponentFacts* n : {&f.login, &f.tool}) {
        // Both components share one loop, and comparing the address with f.login tells which of
        // the two n is.
        w.Line(n == &f.login ? w.T("登录组件", "Login component") : w.T("工具组件", "Tool component"));
        std::string line = std::string("  ") + n->field + ": ";
        if (n->path.empty())
            line += w.T("未设置", "not set");
        else if (n->tooLong)
            line += n->path + w.T(" 超过 259 个字符, 不会被加载", " is longer than 259 characters and is not loaded");
        else if (!n->present)
            line += std::string(w.T("不存在: ", "missing: ")) + n->path;
        else
            line += n->path + " " + Look(w, n->look);
        w.Line(line);
        // look.loaded is false for an unset, overlong, absent or unloadable login component alike,
        // so this one test covers all four. On a placed start the remark below is shown instead,
        // whatever the state of the file; the tool component gets neither.
        if (n == &f.login && !f.line.placed && !n->look.loaded)
            w.Line(std::string("  ") + w.T("普通启动需要登录组件: 管理器将显示 \"密码框组件不存在:", 
                                           "a plain start needs it: the manager would show \"密码框组件不存在:") +
                   n->path + w.T("\" 并关闭", "\" and close"));
        else if (n == &f.login && f.line.placed)
            w.Line(std::string("  ") + w.T("定位启动不登录", "a placed start does not log in"));
    }
}

}  // namespace

// The sections follow the order in which the facts depend on each other, so the cause of a fault
// tends to stand above its effects: a system library that does not load explains an empty record,
// and that explains the buttons held back.
std::string StationReportText(const StationFacts& facts, bool chinese)
{
    Writer w(chinese);
    SysEnvSection(w, facts.sysEnv);
    RecordSection(w, facts);
    ButtonsSection(w, facts);
    LibrariesSection(w, facts);
    // The verdict rests on the count alone, the same one that sets the exit status. It can be 0
    // while some buttons are shown as not offered, because those that no station offers are not
    // counted.
    if (facts.problems == 0)
        w.Line(w.T("结果: 本站文件可提供的功能均已提供, 所有库均可加载",
                   "result: every function the station's files could offer is offered and every library loads"));
    else
        w.Line(std::string(w.T("结果: 发现 ", "result: ")) + Number(facts.problems) +
               w.T(" 个问题", " problem(s) found"));
    return w.Take();
}

}  // namespace nimla::stationcheck
