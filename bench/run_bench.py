#!/usr/bin/python3
"""Tavimora against a stock browser and against the engine's floor.

Run by `make bench` on a virtual desktop (tests/harness/virtual-desktop.sh --no-server). For each
program, interleaved, after one warm-up run each, BENCH_RUNS runs (default 7) with the static
start pages, and BENCH_IDLE_RUNS runs (default 3) with an animating page in a tab out of view:

  window   exec -> first top-level window mapped (a MapNotify seen on the root window)
  request  exec -> all five main documents requested at the server
  loaded   exec -> all five onload beacons at the server
  pss      total PSS of the program's process tree 10 s after exec, and its process count
  settling CPU time of the tree over the 20 s from 12 s after exec (pages loaded, tabs out of
           view frozen, the engine still tidying up after them)
  idle     CPU time of the tree over the 20 s from 35 s after exec: the steady state

Prints the table and writes it to BENCHMARKS.md (between the markers), with the date and machine.

With BENCH_PROCESS_MODELS=1 it instead compares Tavimora under the engine's process models
(BENCH_RUNS runs each): one process per tab (the default), --process-per-site, --single-process.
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

from Xlib import X, display

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(TOP, "build")
START_PATHS = {"/", "/ogame_list/0_1.html", "/url/g.htm", "/s"}
START_URLS = [
    "http://tavimora.zorvane.com/?from=soft",
    "http://www.zorvane.com/ogame_list/0_1.html?from=soft",
    "http://zorvane.com/url/g.htm",
    "http://www.baidu.com/s?wd=zorvane.com",
    "http://www.so.com/s?q=zorvane.com",
]
PSS_AT, SETTLING_FROM, IDLE_FROM, IDLE_FOR = 10.0, 12.0, 35.0, 20.0
TICK = os.sysconf("SC_CLK_TCK")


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


def cpu_ticks(pids):
    total = {}
    for p in pids:
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total[p] = int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


class Server:
    def __init__(self, scratch, animate):
        self.log = os.path.join(scratch, "requests-%s.log" % ("animate" if animate else "static"))
        port_file = os.path.join(scratch, "port-%d" % animate)
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(TOP, "bench", "benchserver.py"), "--port-file", port_file,
             "--log", self.log] + (["--animate"] if animate else []))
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
    rules = '--host-resolver-rules=MAP * 127.0.0.1:%d' % port
    env = dict(os.environ, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               XDG_CONFIG_HOME=home + "/config", HOME=home,
               QTWEBENGINE_CHROMIUM_FLAGS='--host-resolver-rules="MAP * 127.0.0.1:%d"' % port)
    if program.startswith("tavimora"):
        # "tavimora --flag": the engine runs with that extra switch.
        extra = program[len("tavimora"):].strip()
        if extra:
            env["QTWEBENGINE_CHROMIUM_FLAGS"] += " " + extra
        return [os.path.join(BUILD, "tavimora")], env
    if program == "floor":
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # what Tavimora does for itself as root
        return [os.path.join(BUILD, "bench", "tavimora-floor")], env
    flags = [rules, "--user-data-dir=" + home + "/chromium", "--no-first-run",
             "--no-default-browser-check", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-default-apps",
             "--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication",
             "--password-store=basic", "--window-size=910,665", "--window-position=0,0"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # as Tavimora does as root: the sandbox cannot run as root
    return ["chromium"] + flags + START_URLS, env


def run_once(program, server, watcher, scratch, idle_only=False):
    home = tempfile.mkdtemp(prefix=program + ".", dir=scratch)
    argv, env = command(program, server.port, home)
    start = time.time()
    watcher.arm(start)
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    result = {}
    try:
        deadline = start + 60
        while time.time() < deadline:
            entries = server.entries(start)
            documents = [e for e in entries if e["path"] in START_PATHS and not e["host"].startswith("static")]
            beacons = [e for e in entries if e["path"] == "/__loaded"]
            if len(documents) >= 5 and "request" not in result:
                result["request"] = max(e["time"] for e in documents[:5]) - start
            if len(beacons) >= 5:
                result["loaded"] = max(e["time"] for e in beacons[:5]) - start
                break
            time.sleep(0.05)
        if watcher.first:
            result["window"] = watcher.first - start
        time.sleep(max(0, start + PSS_AT - time.time()))
        pids = tree(process.pid)
        result["pss"] = pss_kib(pids) / 1024.0
        result["processes"] = len(pids)
        for key, since in (("settling", SETTLING_FROM), ("idle", IDLE_FROM)):
            time.sleep(max(0, start + since - time.time()))
            before = cpu_ticks(tree(process.pid))
            time.sleep(IDLE_FOR)
            after = cpu_ticks(tree(process.pid))
            result[key] = sum(after[p] - before.get(p, 0) for p in after) / TICK
    finally:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        time.sleep(1)
        shutil.rmtree(home, ignore_errors=True)
    if idle_only:
        result = {"settling": result.get("settling"), "idle": result.get("idle")}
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
    return "%.0f" % v if v >= 100 else "%.2f" % v


def process_models(runs):
    models = ["tavimora", "tavimora --process-per-site", "tavimora --single-process"]
    scratch = tempfile.mkdtemp(prefix="tavimora-bench.")
    watcher = MapWatcher()
    watcher.start()
    results = {m: [] for m in models}
    server = Server(scratch, False)
    try:
        for round_ in range(runs + 1):
            for model in models:
                r = run_once(model, server, watcher, scratch)
                print("%-30s run %d: %s" % (model, round_, ", ".join(
                    "%s=%s" % (k, fmt(v)) for k, v in sorted(r.items()) if v is not None)), flush=True)
                if round_ > 0:
                    results[model].append(r)
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    print("\n| process model | PSS (MiB) | processes | pages loaded (s) | idle CPU (s per 20 s) |")
    print("|---|---|---|---|---|")
    for model in models:
        cells = [summary([r.get(k) for r in results[model]])[1] for k in ("pss", "processes", "loaded", "idle")]
        print("| %s | %s |" % (model, " | ".join(cells)))


def main():
    runs = int(os.environ.get("BENCH_RUNS", "7"))
    if os.environ.get("BENCH_PROCESS_MODELS"):
        return process_models(runs)
    idle_runs = int(os.environ.get("BENCH_IDLE_RUNS", "3"))
    programs = ["tavimora", "chromium", "floor"]
    scratch = tempfile.mkdtemp(prefix="tavimora-bench.")
    watcher = MapWatcher()
    watcher.start()
    results = {p: [] for p in programs}
    animated = {p: [] for p in programs}
    try:
        for scenario, count, store in (("static", runs, results), ("animated", idle_runs, animated)):
            server = Server(scratch, scenario == "animated")
            try:
                for round_ in range(count + 1):
                    order = programs[round_ % 3:] + programs[:round_ % 3]
                    for program in order:
                        r = run_once(program, server, watcher, scratch, idle_only=scenario == "animated")
                        print("%-8s %-8s run %d: %s" % (scenario, program, round_,
                              ", ".join("%s=%s" % (k, fmt(v)) for k, v in sorted(r.items()) if v is not None)),
                              flush=True)
                        if round_ > 0:  # round 0 warms the caches up
                            store[program].append(r)
            finally:
                server.stop()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    rows = [("window mapped (s)", "window", results), ("documents requested (s)", "request", results),
            ("pages loaded (s)", "loaded", results), ("PSS 10 s after start (MiB)", "pss", results),
            ("processes", "processes", results),
            ("CPU 12–32 s after start, static pages (s)", "settling", results),
            ("idle CPU 35–55 s after start, static pages (s)", "idle", results),
            ("CPU 12–32 s, animation in a hidden tab (s)", "settling", animated),
            ("idle CPU 35–55 s, animation in a hidden tab (s)", "idle", animated)]
    lines = ["| figure | Tavimora | Chromium | floor | Tavimora/floor | Tavimora/Chromium |",
             "|---|---|---|---|---|---|"]
    for title, key, store in rows:
        cells, medians = [], {}
        for p in programs:
            medians[p], text = summary([r.get(key) for r in store[p]])
            cells.append(text)
        ratio = lambda a, b: "%.2f" % (medians[a] / medians[b]) if medians[a] is not None and medians[b] else "n/a"
        lines.append("| %s | %s | %s | %s | %s | %s |" % (title, *cells, ratio("tavimora", "floor"),
                                                          ratio("tavimora", "chromium")))
    with open("/proc/cpuinfo") as f:
        cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), platform.machine())
    header = ("Run of %s: %d runs each (median [min–max]) after a warm-up, %d runs for the animated "
              "page; %s, %d cores, %s; Xvfb, software rendering."
              % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), runs, idle_runs, cpu, os.cpu_count(),
                 platform.platform()))
    table = header + "\n\n" + "\n".join(lines) + "\n"
    print("\n" + table)
    path = os.path.join(TOP, "BENCHMARKS.md")
    begin, end = "<!-- bench:begin -->", "<!-- bench:end -->"
    text = open(path, encoding="utf-8").read() if os.path.exists(path) else begin + "\n" + end + "\n"
    if begin in text and end in text:
        text = text[:text.index(begin) + len(begin)] + "\n" + table + text[text.index(end):]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
