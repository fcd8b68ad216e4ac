#!/usr/bin/python3
"""Tavimora against a stock browser and against the engine's floor.

Run by `make bench` on a virtual desktop (tests/harness/virtual-desktop.sh --no-server). For each
program, interleaved, after one warm-up round: BENCH_RUNS rounds (default 5) of a first start on
an empty profile, with the page alone (the floor with only the view of the tab in front) among
them; BENCH_RUNS rounds of a second start (start, close the window as a user does, start again on
the profile and cache the first start left). Then, with no warm-up round: BENCH_IDLE_RUNS rounds
(default 2) of a minute and a half at rest with the static pages, and as many with an animating
page in a tab out of view; BENCH_ONLINE_RUNS rounds (default 1) of two minutes with an online game
in the second tab, never in front (its heartbeats a 10 s window, and the share of its server's
pings it answered within 3 s). Last, after a warm-up round, BENCH_GAME_RUNS rounds (default 3)
with a canvas game in the tab in front (frames per second, frame gaps, CPU):

  window   exec -> first top-level window mapped (a MapNotify seen on the root window)
  request  exec -> all five main documents requested at the server
  painted  exec -> the page in front has painted its first frame after its load (a beacon from
           its second animation frame callback: pages out of view make no frames)
  loaded   exec -> all five onload beacons at the server
  pss      total PSS of the program's process tree 10 s after exec, and its process count
  settling CPU time of the tree over the 20 s from 12 s after exec (pages loaded, the engine
           still tidying up after them)
  idle     CPU time of the tree over the 60 s from 35 s after exec: the steady state
  closed   the window manager's close of the first start -> its windows gone from the screen
           (notification-area icon and all), and -> the program ended
  game     frames a second, frame gaps and the tree's CPU with the canvas game, and the CPU per
           frame of the engine's display compositor and of the program's own main thread

Prints the table and the targets and writes them to BENCHMARKS.md (between the markers), with the
date and machine. BENCH_QUICK=1 measures the start figures only (no memory, no idle CPU, no
animated page): a few minutes instead of half an hour, for trying a change. BENCH_TAVIMORA names
another build of the program to run (an earlier one, to compare). BENCH_SCENARIOS (a comma-separated
list of first, second, rest, animated, online, game) runs only those. None of these is written down.

With BENCH_PROCESS_MODELS=1 it instead compares Tavimora under the engine's process models
(BENCH_RUNS runs each): one process per tab (the default), --process-per-site, --single-process.
With BENCH_ACCESSIBILITY=1 (`make bench-accessibility`, on a desktop with the accessibility bus)
it compares Tavimora with no accessibility bus, with the bus on and no screen reader (as GNOME
has it for everyone), the same with the pages' accessibility tree forced on, and with a screen
reader running.
"""
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import Xlib.error
from Xlib import X, display, protocol

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The build to measure: make bench names its own (a lane builds in its root's /build).
BUILD = os.environ.get("BENCH_BUILD") or os.path.join(TOP, "build")
START_PATHS = {"/", "/ogame_list/0_1.html", "/url/g.htm", "/s"}
# The tab in front when each program's window shows.
FRONT_HOST = "tavimora.zorvane.com"
START_URLS = [
    "http://tavimora.zorvane.com/?from=soft",
    "http://www.zorvane.com/ogame_list/0_1.html?from=soft",
    "http://zorvane.com/url/g.htm",
    "http://www.baidu.com/s?wd=zorvane.com",
    "http://www.so.com/s?q=zorvane.com",
]
# A minute at rest: a quiet program spends well under a second in it.
PSS_AT, SETTLING_FROM, SETTLING_FOR, IDLE_FROM, IDLE_FOR = 10.0, 12.0, 20.0, 35.0, 60.0
ONLINE_FOR = 120.0


class MapWatcher(threading.Thread):
    """Notes when the first large top-level window is mapped after a given moment."""

    def __init__(self):
        super().__init__(daemon=True)
        self.display = display.Display()
        root = self.display.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.since = None
        self.first = None
        self.lock = threading.Lock()

    def arm(self, since):
        with self.lock:
            self.since, self.first = since, None

    def run(self):
        while True:
            event = self.display.next_event()
            now = time.time()
            if event.type != X.MapNotify:
                continue
            try:
                geometry = event.window.get_geometry()
            except Exception:
                continue
            with self.lock:
                if self.since is not None and self.first is None and geometry.width >= 400 \
                        and geometry.height >= 300:
                    self.first = now


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(entry))
            except OSError:
                pass
    result, todo = [], [pid]
    while todo:
        p = todo.pop()
        result.append(p)
        todo.extend(children.get(p, []))
    return result


def pss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def cpu_seconds(pids):
    """The CPU time each process has used, its threads' (ended ones too), to the nanosecond: a
    quiet program spends only a few clock ticks a minute, too few to count in /proc/PID/stat."""
    total = {}
    for p in pids:
        try:
            total[p] = time.clock_gettime((~p << 3) | 2)  # the process's CPU clock (CPUCLOCK_SCHED)
        except OSError:
            pass
    return total


def thread_seconds(root, pids):
    """The CPU time of the threads that carry each frame to the screen: the program's own main
    thread (where Qt takes the engine's frames to the window) and the engine's display compositor
    (the threads called VizCompositorTh, in whichever process of the tree they run)."""
    total = {"main": 0.0, "compositor": 0.0}
    for p in pids:
        try:
            tasks = os.listdir("/proc/%d/task" % p)
        except OSError:
            continue
        for t in tasks:
            try:
                with open("/proc/%d/task/%s/comm" % (p, t)) as f:
                    name = f.read().strip()
                with open("/proc/%d/task/%s/schedstat" % (p, t)) as f:
                    spent = int(f.read().split()[0]) / 1e9
            except OSError:
                continue
            if p == root and int(t) == root:
                total["main"] += spent
            elif name.startswith("VizCompositor"):
                total["compositor"] += spent
    return total


def cpu_since(before, pid):
    """The CPU seconds the tree of pid has used since cpu_seconds() gave before (a process that
    started since counts whole)."""
    after = cpu_seconds(tree(pid))
    return sum(after[p] - before.get(p, 0) for p in after)


class Server:
    def __init__(self, scratch, mode=None):
        """mode: None, "animate", "online-game" or "game" (see benchserver.py)."""
        self.log = os.path.join(scratch, "requests-%s.log" % (mode or "static"))
        port_file = os.path.join(scratch, "port-%s" % (mode or "static"))
        if os.path.exists(port_file):
            os.remove(port_file)  # an earlier server's
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(TOP, "bench", "benchserver.py"), "--port-file", port_file,
             "--log", self.log] + (["--" + mode] if mode else []))
        for _ in range(100):
            if os.path.exists(port_file):
                break
            time.sleep(0.1)
        with open(port_file) as f:
            self.port = int(f.read())

    def entries(self, since):
        with open(self.log) as f:
            return [e for e in map(json.loads, f) if e["time"] >= since]

    def stop(self):
        self.process.terminate()
        self.process.wait()


def command(program, port, home):
    """The command line and environment of one program, on the profile in home.

    program: "tavimora" (optionally followed by an engine switch), "chromium", "floor" (five
    views, the engine's in-memory profile), "floor-kept" (five views, a profile on disk) or
    "alone" (the floor with only the view of the tab in front).
    """
    rules = '--host-resolver-rules=MAP * 127.0.0.1:%d' % port
    env = dict(os.environ, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               XDG_CONFIG_HOME=home + "/config", HOME=home,
               QTWEBENGINE_CHROMIUM_FLAGS='--host-resolver-rules="MAP * 127.0.0.1:%d"' % port)
    if program.startswith("tavimora"):
        # "tavimora --flag": the engine runs with that extra switch.
        extra = program[len("tavimora"):].strip()
        if extra:
            env["QTWEBENGINE_CHROMIUM_FLAGS"] += " " + extra
        return [os.environ.get("BENCH_TAVIMORA", os.path.join(BUILD, "tavimora"))], env
    # As root the engine lowers the priority of hidden pages' processes, which it cannot do for
    # an ordinary user (nor Tavimora, which turns it off): as root the others are told the same.
    as_a_user = "--disable-renderer-backgrounding" if os.geteuid() == 0 else None
    if program in ("floor", "floor-kept", "alone"):
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # what Tavimora does for itself as root
            env["QTWEBENGINE_CHROMIUM_FLAGS"] += " " + as_a_user
        options = {"floor": [], "floor-kept": ["--persistent"], "alone": ["--only-first"]}[program]
        return [os.path.join(BUILD, "bench", "tavimora-floor")] + options, env
    flags = [rules, "--user-data-dir=" + home + "/chromium", "--no-first-run",
             "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-default-apps",
             "--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication",
             "--password-store=basic", "--window-size=910,665", "--window-position=0,0"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # as Tavimora does as root: the sandbox cannot run as root
        flags.append(as_a_user)
    return ["chromium"] + flags + START_URLS, env


def pages_of(program):
    return 1 if program == "alone" else 5


def start(program, server, watcher, home, variant=None, arguments=()):
    argv, env = command(program, server.port, home)
    argv += list(arguments)
    for name, value in (variant or {}).items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    started = time.time()
    watcher.arm(started)
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    return process, started


def start_figures(program, server, watcher, started, result):
    """Waits for the start figures of a program started at `started` and adds them to result."""
    deadline, painted_by = started + 60, None
    pages = pages_of(program)
    while time.time() < deadline:
        entries = server.entries(started)
        documents = [e for e in entries if e["path"] in START_PATHS and not e["host"].startswith("static")]
        beacons = [e for e in entries if e["path"] == "/__loaded"]
        painted = [e for e in entries if e["path"] == "/__painted"]
        if len(documents) >= pages and "request" not in result:
            result["request"] = max(e["time"] for e in documents[:pages]) - started
        if painted and "painted" not in result:
            result["painted"] = painted[0]["time"] - started
            result["front"] = painted[0]["host"]
        if len(beacons) >= pages and "loaded" not in result:
            result["loaded"] = max(e["time"] for e in beacons[:pages]) - started
            painted_by = time.time() + 5  # the frame after the last load comes within a few frames
        if "loaded" in result and ("painted" in result or time.time() > painted_by):
            break
        time.sleep(0.02)
    if watcher.first:
        result["window"] = watcher.first - started
    if result.get("front", FRONT_HOST) != FRONT_HOST:
        print("  (%s painted %s first, not the page in front)" % (program, result["front"]), flush=True)
        result.pop("painted")


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def close_normally(process, timeout=20, timing=None):
    """Closes the program's windows as a user does (the window manager's close), and waits for it
    to end. Returns whether it ended by itself. timing, a dict, gets the seconds from the close
    to the windows gone from the screen ("window_gone") and to the program's end ("ended")."""
    pids = set(tree(process.pid))
    conn = display.Display()
    try:
        root = conn.screen().root
        client_list = conn.intern_atom("_NET_CLIENT_LIST")
        wm_pid = conn.intern_atom("_NET_WM_PID")
        close = conn.intern_atom("_NET_CLOSE_WINDOW")

        def on_screen():
            # Any window of the program's that shows, at any depth: an icon in the panel too.
            todo = list(root.query_tree().children)
            while todo:
                window = todo.pop()
                try:
                    pid = window.get_full_property(wm_pid, X.AnyPropertyType)
                    if pid and pid.value[0] in pids and window.get_attributes().map_state == X.IsViewable:
                        return True
                    todo.extend(window.query_tree().children)
                except Xlib.error.XError:
                    pass  # gone meanwhile
            return False

        clients = root.get_full_property(client_list, X.AnyPropertyType)
        for wid in (clients.value if clients else []):
            window = conn.create_resource_object("window", wid)
            pid = window.get_full_property(wm_pid, X.AnyPropertyType)
            if pid and pid.value[0] in pids:
                event = protocol.event.ClientMessage(window=window, client_type=close,
                                                     data=(32, [X.CurrentTime, 2, 0, 0, 0]))
                root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        conn.flush()
        closed = time.monotonic()
        if timing is not None:
            deadline = closed + timeout
            while on_screen() and time.monotonic() < deadline:
                time.sleep(0.005)
            timing["window_gone"] = time.monotonic() - closed
    finally:
        conn.close()
    try:
        process.wait(timeout=timeout)
        if timing is not None:
            timing["ended"] = time.monotonic() - closed
        return True
    except subprocess.TimeoutExpired:
        stop(process)
        return False


def run_once(program, server, watcher, scratch, figures="all", variant=None):
    """One start on an empty profile. figures: "start" (window, request, painted, loaded),
    "memory" (those and memory), "all" (those, memory and CPU) or "idle" (only the CPU figures).
    variant: environment variables to set, or to remove (None), for this start."""
    home = tempfile.mkdtemp(prefix=program.split()[0] + ".", dir=scratch)
    process, started = start(program, server, watcher, home, variant)
    result = {}
    try:
        start_figures(program, server, watcher, started, result)
        if figures in ("memory", "all"):
            time.sleep(max(0, started + PSS_AT - time.time()))
            pids = tree(process.pid)
            result["pss"] = pss_kib(pids) / 1024.0
            result["processes"] = len(pids)
        if figures in ("all", "idle"):
            for key, since, length in (("settling", SETTLING_FROM, SETTLING_FOR), ("idle", IDLE_FROM, IDLE_FOR)):
                time.sleep(max(0, started + since - time.time()))
                before = cpu_seconds(tree(process.pid))
                time.sleep(length)
                result[key] = cpu_since(before, process.pid)
    finally:
        stop(process)
        time.sleep(1)
        shutil.rmtree(home, ignore_errors=True)
    if figures == "idle":
        result = {"settling": result.get("settling"), "idle": result.get("idle")}
    result.pop("front", None)
    return result


def run_online(program, server, watcher, scratch):
    """One start with an online game in the second tab, never in front, for ONLINE_FOR seconds
    from when its socket opened: its heartbeats a 10 s window, and how many of the server's pings
    it answered within 3 s once out of view for 10 s."""
    home = tempfile.mkdtemp(prefix=program.split()[0] + ".", dir=scratch)
    process, started = start(program, server, watcher, home)
    result = {}
    try:
        deadline, opened = started + 60, None
        while opened is None and time.time() < deadline:
            opened = next((e["time"] for e in server.entries(started) if e.get("opened")), None)
            time.sleep(0.2)
        if opened is None:
            print("  (%s: the game's socket did not open)" % program, flush=True)
            return result
        time.sleep(max(0, opened + ONLINE_FOR - time.time()))
        events = [e for e in server.entries(opened) if e.get("path") == "/ws/ping"]
    finally:
        stop(process)
        time.sleep(1)
        shutil.rmtree(home, ignore_errors=True)

    def beats(start, end):
        count = sum(1 for e in events if e.get("received", "").startswith("beat")
                    and opened + start <= e["time"] < opened + end)
        return count * 10.0 / (end - start)
    result["beats_0_10"], result["beats_10_60"], result["beats_60_120"] = \
        beats(0, 10), beats(10, 60), beats(60, ONLINE_FOR)
    answers = {e["received"][5:]: e["time"] for e in events if e.get("received", "").startswith("pong")}
    pings = [e for e in events if e.get("sent", "").startswith("ping")
             and opened + 10 <= e["time"] <= opened + ONLINE_FOR - 3]
    answered = [p for p in pings if answers.get(p["sent"][5:], float("inf")) - p["time"] <= 3]
    result["answered"] = 100.0 * len(answered) / len(pings) if pings else None
    return result


# The size of the view Tavimora showed the game in. The engine's compositor costs more at some
# sizes than at others (on 6.8 and 6.10 a view 908 pixels wide costs a third more a frame than one
# 906 or 910 wide), so the floor draws the game at the same size.
game_view = None


def run_game(program, server, watcher, scratch):
    """One start with the canvas game in the tab in front: its frames per second and frame gaps
    as the page saw them over 10 s from 3 s after its load, and the CPU the program's whole
    process tree used meanwhile, in cores busy."""
    global game_view
    home = tempfile.mkdtemp(prefix=program.split()[0] + ".", dir=scratch)
    arguments = ["--view-size=%sx%s" % game_view] if program == "floor" and game_view else []
    process, started = start(program, server, watcher, home, arguments=arguments)
    result, before, began = {}, None, None
    try:
        deadline = started + 60
        while time.time() < deadline:
            entries = server.entries(started)
            if before is None and any(e["path"] == "/__game_start" for e in entries):
                pids = tree(process.pid)
                before, threads_before, began = cpu_seconds(pids), thread_seconds(process.pid, pids), time.time()
            report = next((e for e in entries if e["path"] == "/__game"), None)
            if report and before is not None:
                spent = cpu_since(before, process.pid)
                threads = thread_seconds(process.pid, tree(process.pid))
                elapsed = time.time() - began
                query = dict(kv.split("=", 1) for kv in report["query"].split("&"))
                result["fps"] = float(query["frames"]) / float(query["seconds"])
                result["p95_gap"], result["max_gap"] = float(query["p95"]), float(query["max"])
                result["game_cpu"] = spent / elapsed
                # The programs draw the same page; what they draw it into should match too.
                print("  (%s: the game's viewport %s×%s at %s device pixels a pixel)"
                      % (program, query.get("w"), query.get("h"), query.get("dpr")), flush=True)
                if program.startswith("tavimora") and game_view is None:
                    game_view = (query.get("w"), query.get("h"))
                # Per frame the page made, in milliseconds: the two threads every frame passes.
                frames = result["fps"] * elapsed
                if frames:
                    for name in ("main", "compositor"):
                        result[name + "_per_frame"] = (threads[name] - threads_before[name]) * 1000 / frames
                break
            time.sleep(0.05)
        else:
            print("  (%s: the game did not report)" % program, flush=True)
    finally:
        stop(process)
        time.sleep(1)
        shutil.rmtree(home, ignore_errors=True)
    return result


def run_twice(program, server, watcher, scratch):
    """A first start, closed as a user closes it once its pages have loaded, then a second start on
    the same profile: the second start's figures."""
    home = tempfile.mkdtemp(prefix=program + ".", dir=scratch)
    result = {}
    try:
        process, started = start(program, server, watcher, home)
        first = {}
        try:
            start_figures(program, server, watcher, started, first)
            time.sleep(2)  # what a user who closes it at once leaves behind
        finally:
            if not close_normally(process, timing=result):
                print("  (%s did not end when its window was closed)" % program, flush=True)
        time.sleep(1)
        process, started = start(program, server, watcher, home)
        try:
            start_figures(program, server, watcher, started, result)
        finally:
            stop(process)
            time.sleep(1)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    result.pop("front", None)
    return result


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None, "n/a"
    med = statistics.median(values)
    return med, "%s [%s–%s]" % (fmt(med), fmt(min(values)), fmt(max(values)))


def fmt(v):
    if isinstance(v, int) or float(v).is_integer() and v >= 1:
        return "%d" % v
    return "%.0f" % v if v >= 100 else "%.2f" % v if v >= 0.1 or not v else "%.3f" % v


def compare(variants, runs, what):
    """Tavimora in several variants, BENCH_RUNS rounds each after a warm-up round, interleaved.
    variants: (label, program, environment changes, before) where before() prepares the run."""
    scratch = tempfile.mkdtemp(prefix="tavimora-bench.")
    watcher = MapWatcher()
    watcher.start()
    results = {label: [] for label, _, _, _ in variants}
    server = Server(scratch, False)
    try:
        for round_ in range(runs + 1):
            for label, program, variant, before in variants:
                before()
                r = run_once(program, server, watcher, scratch, variant=variant)
                print("%-40s run %d: %s" % (label, round_, ", ".join(
                    "%s=%s" % (k, fmt(v)) for k, v in sorted(r.items()) if v is not None)), flush=True)
                if round_ > 0:
                    results[label].append(r)
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    print("\nRun of %s, %d rounds each (median [min–max]), %d cores.\n"
          % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), runs, os.cpu_count()))
    print("| %s | window mapped (s) | pages loaded (s) | PSS (MiB) | processes "
          "| CPU 12–32 s (s) | idle CPU 35–95 s (s) |" % what)
    print("|---|---|---|---|---|---|---|")
    for label, _, _, _ in variants:
        cells = [summary([r.get(k) for r in results[label]])[1]
                 for k in ("window", "loaded", "pss", "processes", "settling", "idle")]
        print("| %s | %s |" % (label, " | ".join(cells)))


def process_models(runs):
    nothing = lambda: None
    compare([(m, m, None, nothing) for m in
             ("tavimora", "tavimora --process-per-site", "tavimora --single-process")], runs, "process model")


def screen_reader(on):
    """Says on the desktop's accessibility bus whether a screen reader runs, as one does."""
    def before():
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                        "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                        "ScreenReaderEnabled", "<%s>" % ("true" if on else "false")],
                       check=True, stdout=subprocess.DEVNULL)
    return before


def accessibility(runs):
    """What the pages' accessibility costs. Run on a desktop with the accessibility bus on
    (virtual-desktop.sh --accessibility), as GNOME has it for everyone."""
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        sys.exit("BENCH_ACCESSIBILITY needs the accessibility bus: make bench-accessibility")
    off = screen_reader(False)
    compare([
        ("no accessibility bus", "tavimora", {"DBUS_SESSION_BUS_ADDRESS": None}, off),
        ("bus on, no screen reader", "tavimora", None, off),
        ("bus on, no screen reader, pages' tree on", "tavimora",
         {"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY": "1"}, off),
        ("screen reader on", "tavimora", None, screen_reader(True)),
    ], runs, "desktop")


# The scenarios, in the order they run: what each program is called in it, how it runs, and
# whether the page alone joins it.
SCENARIOS = [
    ("first", {"tavimora": "tavimora", "chromium": "chromium", "floor": "floor", "alone": "alone"}),
    ("second", {"tavimora": "tavimora", "chromium": "chromium", "floor": "floor-kept"}),
    ("rest", {"tavimora": "tavimora", "chromium": "chromium", "floor": "floor"}),
    ("animated", {"tavimora": "tavimora", "chromium": "chromium", "floor": "floor"}),
    ("online", {"tavimora": "tavimora", "chromium": "chromium", "floor": "floor"}),
    ("game", {"tavimora": "tavimora", "chromium": "chromium", "floor": "floor"}),
]
# What each scenario's server adds to the pages.
SERVER_MODE = {"animated": "animate", "online": "online-game", "game": "game"}
COLUMNS = ["tavimora", "chromium", "floor", "alone"]

# (title, scenario, figure)
ROWS = [
    ("window mapped (s)", "first", "window"),
    ("documents requested (s)", "first", "request"),
    ("page in view painted (s)", "first", "painted"),
    ("pages loaded (s)", "first", "loaded"),
    ("PSS 10 s after start (MiB)", "first", "pss"),
    ("processes", "first", "processes"),
    ("CPU 12–32 s after start, static pages (s)", "rest", "settling"),
    ("idle CPU 35–95 s after start, static pages (s)", "rest", "idle"),
    ("CPU 12–32 s, animation in a hidden tab (s)", "animated", "settling"),
    ("idle CPU 35–95 s, animation in a hidden tab (s)", "animated", "idle"),
    ("closed after the first start: window gone (s)", "second", "window_gone"),
    ("closed after the first start: program ended (s)", "second", "ended"),
    ("second start: window mapped (s)", "second", "window"),
    ("second start: page in view painted (s)", "second", "painted"),
    ("second start: pages loaded (s)", "second", "loaded"),
    ("online game in a hidden tab: heartbeats in its first 10 s", "online", "beats_0_10"),
    ("online game in a hidden tab: heartbeats a 10 s window, 10–60 s", "online", "beats_10_60"),
    ("online game in a hidden tab: heartbeats a 10 s window, 60–120 s", "online", "beats_60_120"),
    ("online game in a hidden tab: server's pings answered within 3 s, 10–120 s (%)", "online", "answered"),
    ("canvas game in view: frames per second", "game", "fps"),
    ("canvas game in view: p95 frame gap (ms)", "game", "p95_gap"),
    ("canvas game in view: longest frame gap (ms)", "game", "max_gap"),
    ("canvas game in view: CPU (cores busy, whole tree)", "game", "game_cpu"),
    ("canvas game in view: the engine's display compositor, per frame (ms of CPU)", "game", "compositor_per_frame"),
    ("canvas game in view: the program's main thread, per frame (ms of CPU)", "game", "main_per_frame"),
]

# (what, scenario, figure, against, at most)
TARGETS = [
    ("page in view painted", "first", "painted", "chromium", 0.5),
    ("page in view painted", "first", "painted", "alone", 1.2),
    ("second start: pages loaded", "second", "loaded", "chromium", 0.6),
    ("window mapped", "first", "window", "floor", 1.05),
    ("documents requested", "first", "request", "floor", 1.05),
    ("page in view painted", "first", "painted", "floor", 1.05),
    ("pages loaded", "first", "loaded", "floor", 1.05),
    ("second start: window mapped", "second", "window", "floor", 1.05),
    ("second start: page in view painted", "second", "painted", "floor", 1.05),
    ("second start: pages loaded", "second", "loaded", "floor", 1.05),
    ("PSS", "first", "pss", "floor", 1.05),
    ("window mapped", "first", "window", "chromium", 0.7),
    ("pages loaded", "first", "loaded", "chromium", 0.7),
    ("PSS", "first", "pss", "chromium", 0.7),
    ("canvas game CPU", "game", "game_cpu", "chromium", 1.0),
]
NAMES = {"chromium": "Chromium", "floor": "the floor", "alone": "the page alone"}


def main():
    runs = int(os.environ.get("BENCH_RUNS", "5"))
    if os.environ.get("BENCH_PROCESS_MODELS"):
        return process_models(runs)
    if os.environ.get("BENCH_ACCESSIBILITY"):
        return accessibility(runs)
    quick = bool(os.environ.get("BENCH_QUICK"))
    chosen = [name for name in os.environ.get("BENCH_SCENARIOS", "").split(",") if name]
    unknown = set(chosen) - {scenario for scenario, _ in SCENARIOS}
    if unknown:
        sys.exit("BENCH_SCENARIOS: no scenario called %s" % ", ".join(sorted(unknown)))
    idle_runs = 0 if quick else int(os.environ.get("BENCH_IDLE_RUNS", "2"))
    online_runs = 0 if quick else int(os.environ.get("BENCH_ONLINE_RUNS", "1"))
    game_runs = 0 if quick else int(os.environ.get("BENCH_GAME_RUNS", "3"))
    scratch = tempfile.mkdtemp(prefix="tavimora-bench.")
    watcher = MapWatcher()
    watcher.start()
    store = {scenario: {c: [] for c in COLUMNS} for scenario, _ in SCENARIOS}
    try:
        for scenario, programs in SCENARIOS:
            count = {"rest": idle_runs, "animated": idle_runs, "online": online_runs,
                     "game": game_runs}.get(scenario, runs)
            if not count or chosen and scenario not in chosen:
                continue
            # Starts that last minutes have no warm-up round: the rounds before them have warmed
            # the disk's caches, and what they measure is the program at rest, not its start.
            warm_up = 0 if scenario in ("rest", "animated", "online") else 1
            server = Server(scratch, SERVER_MODE.get(scenario))
            try:
                columns = list(programs)
                for round_ in range(count + warm_up):
                    # Each round in another order, so that no program always follows the same one.
                    order = columns[round_ % len(columns):] + columns[:round_ % len(columns)]
                    for column in order:
                        program = programs[column]
                        if scenario == "second":
                            r = run_twice(program, server, watcher, scratch)
                        elif scenario == "online":
                            r = run_online(program, server, watcher, scratch)
                        elif scenario == "game":
                            r = run_game(program, server, watcher, scratch)
                        else:
                            figures = "idle" if scenario in ("rest", "animated") else \
                                "start" if quick or program == "alone" else "memory"
                            r = run_once(program, server, watcher, scratch, figures)
                        print("%-8s %-10s run %d: %s" % (scenario, program, round_,
                              ", ".join("%s=%s" % (k, fmt(v)) for k, v in sorted(r.items()) if v is not None)),
                              flush=True)
                        if round_ >= warm_up:  # a warm-up round warms the caches up
                            store[scenario][column].append(r)
            finally:
                server.stop()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    medians = {}
    lines = ["| figure | Tavimora | Chromium | floor | page alone | Tavimora/floor | Tavimora/Chromium "
             "| Tavimora/page alone |", "|---|---|---|---|---|---|---|---|"]
    for title, scenario, key in ROWS:
        cells = []
        for c in COLUMNS:
            medians[scenario, key, c], text = summary([r.get(key) for r in store[scenario][c]])
            # A program that does not take part in a scenario, or is not measured for a figure
            # (the page alone only starts), has a dash.
            cells.append(text if store[scenario][c] and medians[scenario, key, c] is not None else "–")
        if all(cell == "–" for cell in cells):
            continue
        # No ratio of a figure that is nothing on either side.
        ratio = lambda a, b: "%.2f" % (medians[scenario, key, a] / medians[scenario, key, b]) \
            if medians[scenario, key, a] and medians[scenario, key, b] else "–"
        lines.append("| %s | %s | %s | %s | %s |" % (title, " | ".join(cells), ratio("tavimora", "floor"),
                                                     ratio("tavimora", "chromium"), ratio("tavimora", "alone")))
    # Rounds are interleaved, so round i of Tavimora and of the other ran side by side: the ratio
    # of each such pair gives the interval, and in how many rounds the target held.
    targets = ["| target | ratio of medians | ratio round by round [min–max] | met in rounds | met |",
               "|---|---|---|---|---|"]
    for what, scenario, key, against, limit in TARGETS:
        a, b = medians.get((scenario, key, "tavimora")), medians.get((scenario, key, against))
        if a is None or not b:
            continue
        pairs = [x.get(key) / y.get(key) for x, y in zip(store[scenario]["tavimora"], store[scenario][against])
                 if x.get(key) is not None and y.get(key)]
        targets.append("| %s ≤ %s × %s | %.2f | %s | %d of %d | %s |" % (
            what, ("%.2f" % limit).rstrip("0").rstrip("."), NAMES[against], a / b,
            "%.2f–%.2f" % (min(pairs), max(pairs)) if pairs else "–",
            sum(r <= limit for r in pairs), len(pairs), "yes" if a / b <= limit else "**no**"))
    with open("/proc/cpuinfo") as f:
        cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), platform.machine())
    header = ("Run of %s: %d rounds of each start (median [min–max]) after a warm-up round, %s; "
              "%s, %d cores, %s; Xvfb, software rendering."
              % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), runs,
                 "start figures only" if quick else "%d rounds at rest with the static pages and as "
                 "many with the animated page, %d with the online game (none of these after a warm-up), "
                 "%d with the canvas game" % (idle_runs, online_runs, game_runs),
                 cpu, os.cpu_count(), platform.platform()))
    table = header + "\n\n" + "\n".join(lines) + "\n\n" + "\n".join(targets) + "\n"
    print("\n" + table)
    if quick or chosen or os.environ.get("BENCH_TAVIMORA"):
        return  # a trial: the record keeps full runs of this tree's own build
    path = os.path.join(TOP, "BENCHMARKS.md")
    begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
    text = open(path, encoding="utf-8").read() if os.path.exists(path) else begin + "\n" + end + "\n"
    if begin in text and end in text:
        text = text[:text.index(begin) + len(begin)] + "\n" + table + text[text.index(end):]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
