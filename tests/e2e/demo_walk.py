#!/usr/bin/python3
"""End-to-end walk of the manager on the demo station, driven through the
accessibility tree as an operator's tool would: log in (a wrong password
first), check the buttons, run the parasitic loss test and read the operator
and status lines by their values, lift, initialise, a tool screen asked for by
another process, exit; then a placed start, and a borderless maximised one
that must fill the screen (no window manager runs here).

Run by run_demo_walk.sh inside a D-Bus session with an accessibility bus and
an X server; the environment names the program, the demo station copy and
where screenshots go."""
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = os.environ["E2E_PROGRAM"]
HOME = os.environ["NIMLA_DEMO_HOME"]
PASSWORD = os.environ["NIMLA_DEMO_PASSWORD"]
SHOTS = os.environ["E2E_SHOTS"]
CALIB = os.path.join(HOME, "calib")
STATE = os.path.join(HOME, "bench", "bench-state.ini")

FUNCTION_BUTTONS = ["力矩校准", "损耗测试", "加载滑行", "检测工具", "废气校准", "流量校准",
                    "烟度校准", "设备预热", "举升器升", "举升器降", "紧急停止"]


class Failure(Exception):
    pass


def step(text):
    print(f"[e2e] {text}", flush=True)


class NameChanges:
    """The name changes the program announces, as a screen reader hears them."""

    def __init__(self):
        self.heard = []
        self.listener = Atspi.EventListener.new(self._heard)
        self.listener.register("object:property-change:accessible-name")

    def _heard(self, event):
        try:
            self.heard.append((event.source.get_description() or "", event.source.get_name() or ""))
        except Exception:  # the source went away
            pass

    def stop(self):
        self.listener.deregister("object:property-change:accessible-name")


def pump():
    """Lets announced events in (they arrive on the main context)."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait(what, predicate, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        pump()
        try:
            value = predicate()
        except Exception:  # a node that went away while we looked
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise Failure(f"timed out waiting for {what}")


def nodes(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        yield from nodes(node.get_child_at_index(i), depth + 1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "NimlaCalibManager":
            return app
    return None


def find(role, name, showing=True):
    """The first node of the program with that role and name (name may be a regex)."""
    app = application()
    for n in nodes(app):
        try:
            if n.get_role_name() != role:
                continue
            nm = n.get_name() or ""
            if (nm == name if isinstance(name, str) else name.search(nm)) and (
                    not showing or n.get_state_set().contains(Atspi.StateType.SHOWING)):
                return n
        except Exception:
            continue
    return None


def find_in(parent, role, names):
    for n in nodes(parent):
        try:
            if n.get_role_name() == role and (n.get_name() or "") in names:
                return n
        except Exception:
            continue
    return None


def enabled(node):
    return node.get_state_set().contains(Atspi.StateType.ENABLED)


def press(node):
    Atspi.Action.do_action(node, 0)


def press_button(name, timeout=15.0):
    button = wait(f"button {name}", lambda: (lambda b: b if b is not None and enabled(b) else None)(
        find("push button", name)), timeout)
    press(button)


def set_text(node, text):
    Atspi.EditableText.set_text_contents(node, text)


def described(role, description):
    """The first showing node of the program with that role and description."""
    for n in nodes(application()):
        try:
            if n.get_role_name() == role and (n.get_description() or "") == description and \
                    n.get_state_set().contains(Atspi.StateType.SHOWING):
                return n
        except Exception:
            continue
    return None


def main_window():
    app = application()
    for i in range(app.get_child_count() if app is not None else 0):
        window = app.get_child_at_index(i)
        if window is not None and window.get_name() == "NIMLA_CALIB":
            return window
    return None


def label(pattern):
    """A showing label whose text matches (a label without a name of its own
    is named by its text)."""
    return find("label", re.compile(pattern))


def answer_alert(caption, buttons=("确定", "OK")):
    alert = wait(f"message box {caption}", lambda: find("alert", caption) or find("dialog", caption))
    button = wait(f"OK of {caption}", lambda: find_in(alert, "push button", buttons))
    press(button)
    wait(f"{caption} to close", lambda: find("alert", caption) is None and find("dialog", caption) is None)


def bench(key):
    try:
        with open(STATE, encoding="ascii") as f:
            for line in f:
                if line.startswith(key + "="):
                    return line.strip().split("=", 1)[1]
    except OSError:
        pass
    return None


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def without_section(data, section):
    """The file's bytes with one whole section (header to the next header) taken out."""
    out, skipping = [], False
    for line in data.splitlines(keepends=True):
        stripped = line.strip()
        if stripped.startswith(b"[") and stripped.endswith(b"]"):
            skipping = stripped[1:-1].strip().upper() == section.encode()
        if not skipping:
            out.append(line)
    return b"".join(out)


def screenshot(name, window=None):
    """The whole screen, or only the window (its extents on the screen)."""
    path = os.path.join(SHOTS, name)
    command = ["import", "-window", "root"]
    if window is not None:
        box = Atspi.Component.get_extents(window, Atspi.CoordType.SCREEN)
        command += ["-crop", f"{box.width}x{box.height}+{box.x}+{box.y}", "+repage"]
    subprocess.run(command + [path], check=True)
    step(f"screenshot {path}")


def read_lines_by_value(changes):
    """The operator and status lines, as a reader reads them: named by what
    they show, described by their field; the status line's new text was
    announced; the window's frames are not among the controls."""
    operator = wait("the operator line", lambda: described("label", "操作员"))
    if not re.fullmatch(r"demo\[[^\]]*\]-?\d+", operator.get_name() or ""):
        raise Failure(f"the operator line reads {operator.get_name()!r}")
    status = wait("the status line", lambda: described("label", "状态栏"))
    if not re.fullmatch(r"DevVer:\S* ManVer:\S+", status.get_name() or ""):
        raise Failure(f"the status line reads {status.get_name()!r}")
    wait("the status line's change announced",
         lambda: ("状态栏", status.get_name()) in changes.heard, timeout=5)
    step(f"read: {operator.get_name()} / {status.get_name()}")
    window = main_window()
    for n in nodes(window):
        if n.get_role_name() == "label" and (n.get_name() or "") in ("", "框架"):
            raise Failure(f"an unnamed or frame label is in the tree: {n.get_description()!r}")


def start(args):
    log = open(os.path.join(SHOTS, "manager.log"), "ab")
    return subprocess.Popen([PROGRAM] + args, stdout=log, stderr=subprocess.STDOUT)


def exit_manager(process):
    press_button("返回")
    answer_alert("CalibManager")
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("the manager did not end after a confirmed exit")


def plain_start_walk():
    for f in ("CalibEnd.flg", "CalibParam.ini"):
        if os.path.exists(os.path.join(CALIB, f)):
            os.remove(os.path.join(CALIB, f))
    process = start([])
    step("log in: a wrong password first")
    wait("the login window", lambda: find("dialog", "操作员登录"))
    set_text(wait("operator field", lambda: find("text", "操作员")), "demo")
    set_text(wait("password field", lambda: find("password text", "密码")), "not-" + PASSWORD)
    press_button("登录")
    wait("the wrong-password message", lambda: label("密码错误"))
    if find("dialog", "操作员登录") is None:
        raise Failure("the login window closed after a wrong password")
    set_text(find("password text", "密码"), PASSWORD)
    press_button("登录")
    wait("the main window", lambda: find("push button", "力矩校准"))

    step("button states of a plain start")
    for name in FUNCTION_BUTTONS + ["初始化"]:
        button = wait(f"button {name}", lambda: find("push button", name))
        if not enabled(button):
            raise Failure(f"{name} is disabled on a plain start")
    spare = find("push button", "备用功能")
    if spare is not None and enabled(spare):
        raise Failure("the spare function button is enabled")
    screenshot("main-window.png")
    screenshot("main-window-alone.png", main_window())

    step("torque calibration, for its picture")
    press_button("力矩校准")
    torque = wait("the torque screen", lambda: find("dialog", "静态力标定"))
    wait("a reading on the torque screen", lambda: find_in(torque, "label", ["UP", "DOWN"]))
    screenshot("torque-calibration.png", main_window())
    press(find_in(torque, "push button", ["完成"]))
    wait("the torque screen to close", lambda: find("dialog", "静态力标定") is None)
    wait("the buttons to come back", lambda: enabled(find("push button", "损耗测试")))

    step("parasitic loss test")
    before = read(os.path.join(CALIB, "calib.ini"))
    changes = NameChanges()
    press_button("损耗测试")
    screen = wait("the loss test screen", lambda: find("dialog", "损耗测试"))
    if enabled(find("push button", "力矩校准")):
        raise Failure("the button column is not locked while a function runs")
    press(wait("measure button", lambda: find_in(screen, "push button", ["测量损耗"])))
    status = wait("the loss result", lambda: label("^损耗已保存"), timeout=30)
    step(f"status: {status.get_name()}")
    read_lines_by_value(changes)
    changes.stop()
    screenshot("running-component.png")
    screenshot("running-component-alone.png", main_window())
    press(find_in(screen, "push button", ["完成"]))
    wait("the loss screen to close", lambda: find("dialog", "损耗测试") is None)
    wait("the buttons to come back", lambda: enabled(find("push button", "力矩校准")))
    after = read(os.path.join(CALIB, "calib.ini"))
    if after == before or b"LossPower=" not in after or not re.search(rb"Time=\d{4}-", after):
        raise Failure("calib.ini holds no new loss result")
    if b"[SUPERLOSEPOWER]" not in read(os.path.join(CALIB, "CalibResult.ini")):
        raise Failure("CalibResult.ini holds no loss result")

    step("lift up and down once the rollers have stopped")
    wait("the rollers to stop", lambda: bench("Speed") == "0.0", timeout=60)
    press_button("举升器升")
    wait("Lift=UP", lambda: bench("Lift") == "UP")
    press_button("举升器降")
    wait("Lift=DOWN", lambda: bench("Lift") == "DOWN")

    step("initialise")
    calib_before = read(os.path.join(CALIB, "calib.ini"))
    result_before = read(os.path.join(CALIB, "CalibResult.ini"))
    press_button("初始化")
    answer_alert("初始化系统")
    answer_alert("初始化系统结束")
    for name, old in (("calib.ini", calib_before), ("CalibResult.ini", result_before)):
        new = read(os.path.join(CALIB, name))
        if new != without_section(old, "SUPERLOSEPOWER"):
            raise Failure(f"{name} after initialise is not the file without SUPERLOSEPOWER:\n{new!r}\n{old!r}")

    step("a tool screen asked for by another process")
    sent = subprocess.run([PROGRAM, "--post-message", "0x46E", "5", "1"], capture_output=True)
    if sent.returncode != 0:
        raise Failure(f"--post-message failed: {sent.stderr!r}")
    tool = wait("tool screen 1", lambda: find("dialog", "工具功能 1: 速度校验"))
    wait("a live reading on the tool screen", lambda: find_in(tool, "label", ["UP", "DOWN"]))
    press(find_in(tool, "push button", ["完成"]))
    wait("the tool screen to close", lambda: find("dialog", re.compile("^工具功能")) is None)

    step("exit with confirmation")
    exit_manager(process)
    flag = read(os.path.join(CALIB, "CalibEnd.flg")) or b""
    if b"[CalibEnd]" not in flag or b"EndFlag=1" not in flag:
        raise Failure(f"CalibEnd.flg is {flag!r}")
    saved = read(os.path.join(CALIB, "CalibParam.ini")) or b""
    if b"[D01]" not in saved:
        raise Failure(f"the parameters were not saved under the operator's tag: {saved!r}")


def placed_start_walk():
    step("placed start: the station's markers decide")
    process = start(["0", "40", "40", "1100", "760", "3", "demo", "D01"])
    wait("the main window", lambda: find("push button", "力矩校准"))
    if find("dialog", "操作员登录") is not None:
        raise Failure("a placed start asked for a login")
    expected = {name: True for name in FUNCTION_BUTTONS}
    expected["烟度校准"] = False  # the station has no smoke meter marker
    for name, want in expected.items():
        button = wait(f"button {name}", lambda: find("push button", name))
        if enabled(button) != want:
            raise Failure(f"{name} is {'enabled' if enabled(button) else 'disabled'} on the placed start")
    screenshot("main-window-placed.png")
    exit_manager(process)


def maximised_start_walk():
    step("borderless maximised start: the window fills the screen")
    process = start(["-1", "0", "0", "0", "0", "3", "demo", "D01"])
    wait("the main window", lambda: find("push button", "力矩校准"))
    # The X screen's own size (the accessibility desktop does not know it).
    width, height = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                                   check=True).stdout.split()
    want = (0, 0, int(width), int(height))

    def filled():
        box = Atspi.Component.get_extents(main_window(), Atspi.CoordType.SCREEN)
        return (box.x, box.y, box.width, box.height) == want

    try:
        wait("the window to fill the screen", filled, timeout=10)
    except Failure:
        box = Atspi.Component.get_extents(main_window(), Atspi.CoordType.SCREEN)
        raise Failure(f"the maximised window is {box.width}x{box.height}+{box.x}+{box.y}, not {want}")
    screenshot("main-window-maximised.png")
    exit_manager(process)


def main():
    try:
        plain_start_walk()
        placed_start_walk()
        maximised_start_walk()
    except Failure as e:
        print(f"[e2e] FAILED: {e}", flush=True)
        try:
            screenshot("failure.png")
        except Exception:
            pass
        return 1
    print("[e2e] the whole walk passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
