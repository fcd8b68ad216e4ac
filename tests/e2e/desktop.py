"""What the end-to-end tests share: the desktop as seen from outside (wmctrl, xwininfo, xprop,
xdotool), the page server's log and the program under test."""
import json
import os
import pwd
import re
import subprocess
import sys
import tempfile
import time
import unittest
from urllib.parse import parse_qs

# The main window's caption: how the tests find Tavimora on the desktop.
CAPTION = "Tavimora--官网：http://www.zorvane.com"
# The exit code that tells ctest a test was skipped (SKIP_RETURN_CODE).
SKIPPED = 77
# How long a test waits for what the program or the desktop will surely do (a window, a page, a
# move): on a busy machine that is many times what it takes on a quiet one. It ends a failure
# only; what is awaited ends the wait the moment it happens. Where the time itself is what a test
# checks (a pace, say), the test says so with a bound of its own.
PATIENCE = 60
# What the page server's pages send by themselves, besides the pages the program asks for.
BEACONS = ("/__loaded", "/__painted", "/__result", "/favicon.ico")


def run(*cmd):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=20).stdout


def windows():
    """Managed top-level windows as (id, title)."""
    result = []
    for line in run("wmctrl", "-l").splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4:
            result.append((parts[0], parts[3]))
        elif len(parts) == 3:
            result.append((parts[0], ""))
    return result


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out after %d s waiting for %s" % (seconds, what))


def outer_geometry(wid):
    """The window's rectangle with the window manager's frame, as the user sees it."""
    info = run("xwininfo", "-id", wid)
    def field(name):
        return int(re.search(r"%s:\s+(-?\d+)" % name, info).group(1))
    x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
    w, h = field("Width"), field("Height")
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", run("xprop", "-id", wid, "_NET_FRAME_EXTENTS"))
    left, right, top, bottom = (int(v) for v in extents.groups()) if extents else (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom


def request_log():
    """Every request the page server has seen, oldest first."""
    with open(os.environ["TAVIMORA_TEST_LOG"], encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def start_pages_since(mark):
    return [e for e in request_log()[mark:] if e["path"] not in BEACONS]


def painted_since(mark):
    """The pages that have drawn a frame since a mark (only a page in sight does)."""
    return [e for e in request_log()[mark:] if e["path"] == "/__painted"]


def beacons_since(mark):
    """The pages' onload reports since a mark: each says whether local storage still held the
    value an earlier run left (kept=yes)."""
    return [e for e in request_log()[mark:] if e["path"] == "/__loaded"]


def page_sizes_since(mark):
    """What each page reported of its viewport since a mark, oldest first: {address: [(when, w, h)]}
    (when: "script" as its first script ran, "ready", "load", "resize")."""
    sizes = {}
    for e in request_log()[mark:]:
        if e["path"] != "/__result":
            continue
        q = parse_qs(e["query"])
        if q.get("name") == ["size"]:
            sizes.setdefault(q["page"][0], []).append((q["when"][0], int(q["w"][0]), int(q["h"][0])))
    return sizes


def wrongly_sized_since(mark):
    """Start pages of a run since mark that did not run at the size they are shown at: every one,
    in front or not, must see the same viewport from its first script on, larger than a widget's
    default 640×480 (the window's page area is 908×633), and keep it."""
    sizes = page_sizes_since(mark)
    first = {}
    problems = []
    for page, reports in sizes.items():
        # Beacons sent a moment apart may reach the server in either order.
        script = next((r[1:] for r in reports if r[0] == "script"), None)
        if script is None:
            problems.append("%s: no report from its first script" % page)
            continue
        first[page] = script
        changed = [r for r in reports if r[1:] != script]
        if changed:
            problems.append("%s: first ran at %dx%d, then %s" % (page, script[0], script[1], changed))
    if len(set(first.values())) > 1:
        problems.append("the pages ran at different sizes: %s" % first)
    problems += ["%s ran at %dx%d" % (p, w, h) for p, (w, h) in first.items() if w <= 640 or h <= 480]
    return problems


def forgotten_since(mark):
    """What a run that started at mark did not find of an earlier run's: cookies missing from
    its page requests, local storage missing in its pages."""
    problems = []
    for request in start_pages_since(mark):
        for cookie in ("persistent=1", "session=1"):
            if cookie not in request["cookie"]:
                problems.append("no %s cookie with %s%s" % (cookie, request["host"], request["path"]))
    for beacon in beacons_since(mark):
        if "kept=yes" not in beacon["query"]:
            problems.append("no local storage in " + beacon["query"])
    return problems


HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")


def start_page_server(test, log, port=0, front=None):
    """A page server of the test's own (tests/harness/pageserver.py), stopped when the test ends;
    it logs to log and serves the fixture front for every start page if given. Returns its port."""
    port_file = log + ".port"
    server = subprocess.Popen([sys.executable, os.path.join(HARNESS, "pageserver.py"), "--port", str(port),
                               "--port-file", port_file, "--log", log] + (["--front", front] if front else []))
    test.addCleanup(lambda: (server.terminate(), server.wait()))
    return int(wait_for(lambda: os.path.exists(port_file) and open(port_file).read(), PATIENCE, "the page server"))


def hosts_mapped_to(port):
    """The engine's flags that send every host name to a local port."""
    return {"QTWEBENGINE_CHROMIUM_FLAGS": '--host-resolver-rules="MAP * 127.0.0.1:%d"' % port}


def page_requests(mark):
    """The pages asked for since a mark (the log's length when a test began): (host, path, query)."""
    return [(e["host"], e["path"], e["query"]) for e in start_pages_since(mark)]


class Program:
    """The program started as from a launcher: its own process group, standard error kept.
    env holds variables to set (None: unset) on top of the test's environment; user, a user to
    run it as (root only)."""

    def __init__(self, path, env=None, user=None):
        fd, self.stderr_path = tempfile.mkstemp(prefix=os.path.basename(path) + ".", suffix=".err",
                                                dir=os.environ["TAVIMORA_TEST_DIR"])
        self.stderr = os.fdopen(fd, "w")
        environment = dict(os.environ)
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        as_user = {"user": user, "group": pwd.getpwnam(user).pw_gid, "extra_groups": []} if user else {}
        self.process = subprocess.Popen([path], stdout=subprocess.DEVNULL, stderr=self.stderr,
                                        env=environment, start_new_session=True, **as_user)

    def wait(self, seconds=PATIENCE):
        try:
            return self.process.wait(timeout=seconds)
        finally:
            self.stderr.close()

    def errors(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
            self.process.wait()
        if not self.stderr.closed:
            self.stderr.close()


def find_window(title):
    """The mapped window with exactly this title, found without help from a window manager."""
    pattern = "^" + re.escape(title) + "$"
    ids = run("xdotool", "search", "--onlyvisible", "--name", pattern).split()
    return "0x%08x" % int(ids[0]) if ids else None


def window_state(wid):
    """The ICCCM state (Normal, Iconic) and the EWMH states of a window."""
    icccm = re.search(r"window state: (\w+)", run("xprop", "-id", wid, "WM_STATE"))
    ewmh = run("xprop", "-id", wid, "_NET_WM_STATE")
    return (icccm.group(1) if icccm else None), set(re.findall(r"_NET_WM_STATE_\w+", ewmh))


def work_area():
    numbers = re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA").split("=", 1)[1])
    return tuple(int(n) for n in numbers[:4])


def xdotool(*args):
    subprocess.run(("xdotool",) + args, check=True, timeout=20)


def move_pointer(x, y):
    # xdotool's --sync waits for a motion that never comes when the pointer is already there.
    here = re.findall(r"[xy]:(-?\d+)", run("xdotool", "getmouselocation"))
    if [int(v) for v in here] != [x, y]:
        xdotool("mousemove", "--sync", str(x), str(y))


def drag(start, delta, step=2):
    """Presses the left button at start, moves by delta step pixels at a time (a hand moves a
    few pixels between two looks of the system, a fast hand more), and releases."""
    move_pointer(*start)
    xdotool("mousedown", "1")
    steps = max(abs(delta[0]), abs(delta[1])) // step or 1
    for i in range(1, steps + 1):
        time.sleep(0.005)
        xdotool("mousemove", str(start[0] + delta[0] * i // steps), str(start[1] + delta[1] * i // steps))
    time.sleep(0.1)
    xdotool("mouseup", "1")


def click(point, repeat=1):
    move_pointer(*point)
    xdotool("click", "--repeat", str(repeat), "--delay", "80", "1")


def window_id(text):
    """A window id as printed by X tools, as a number."""
    match = re.search(r"0x[0-9a-fA-F]+", text)
    return int(match.group(0), 16) if match else None


def active_window():
    return window_id(run("xprop", "-root", "_NET_ACTIVE_WINDOW"))


def top_window():
    """The managed window on top of the stacking order."""
    ids = re.findall(r"0x[0-9a-fA-F]+", run("xprop", "-root", "_NET_CLIENT_LIST_STACKING"))
    return int(ids[-1], 16) if ids else None


def tray_icons(wm_class):
    """Icons of a program embedded in the panel's notification area: (id, x, y, w, h)."""
    icons = []
    panel_indent = None
    for line in run("xwininfo", "-root", "-tree").splitlines():
        indent = len(line) - len(line.lstrip())
        if '("tint2"' in line:
            panel_indent = indent
            continue
        if panel_indent is not None and indent <= panel_indent and line.strip().startswith("0x"):
            panel_indent = None
        if panel_indent is None or '("%s"' % wm_class not in line:
            continue
        m = re.search(r"(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
        if m:
            wid, w, h, x, y = m.groups()
            icons.append((int(wid, 16), int(x), int(y), int(w), int(h)))
    return icons


def mapped_top_level_windows():
    """Every top-level window on the screen, managed or not (a menu, a tooltip and a frame of the
    window manager's are all children of the root window): their ids."""
    children = re.findall(r"^\s+(0x[0-9a-f]+) ", run("xwininfo", "-root", "-children"), re.M)
    return {int(wid, 16) for wid in children
            if "Map State: IsViewable" in run("xwininfo", "-id", wid)}


def program_windows(wm_class):
    """The mapped windows of a program, at any depth (its windows inside the window manager's
    frames, an icon embedded in a panel): their ids."""
    return {int(wid) for wid in run("xdotool", "search", "--onlyvisible", "--classname", wm_class).split()}


def applies(condition):
    """Marks a test that applies to some of the desktops its file runs on only: on the others it
    is left out, not reported as skipped."""
    def mark(test):
        test.applies = condition
        return test
    return mark


def main():
    """Runs the calling file's tests that apply here. Exits 1 when one failed, SKIPPED when none
    failed but one skipped itself for want of something (root, say), 0 when all passed."""
    import __main__
    found = unittest.defaultTestLoader.loadTestsFromModule(__main__)

    def flat(suite):
        for item in suite:
            yield from flat(item) if isinstance(item, unittest.TestSuite) else [item]
    tests = [t for t in flat(found) if getattr(getattr(t, t._testMethodName), "applies", True)]
    result = unittest.TextTestRunner(verbosity=2).run(unittest.TestSuite(tests))
    sys.exit(1 if not result.wasSuccessful() else SKIPPED if result.skipped else 0)
