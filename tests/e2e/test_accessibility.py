#!/usr/bin/python3
"""What a screen reader reads of the program, read as one reads it: over AT-SPI, from outside.

    test_accessibility.py PATH/TO/tavimora
        (on a virtual desktop with the accessibility bus: virtual-desktop.sh --accessibility)

Debian's own Python, for its AT-SPI bindings (gir1.2-atspi-2.0).
"""
import os
import subprocess
import sys
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from desktop import (CAPTION, PATIENCE, Program, beacons_since, click, find_window, main,  # noqa: E402
                     outer_geometry, request_log, wait_for, xdotool)

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
FRONT_TITLE = "tavimora.zorvane.com/"  # the page server titles a page with its host and path
MOST_NODES = 3000


def bus_property(verb, name, value=None):
    """Gets or sets an org.a11y.Status property of the desktop's accessibility bus; None where the
    desktop does not have it."""
    args = ["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
            "--method", "org.freedesktop.DBus.Properties." + verb, "org.a11y.Status", name]
    answer = subprocess.run(args + ([value] if value else []), capture_output=True, text=True, timeout=10)
    return answer.stdout if answer.returncode == 0 else None


# What a screen reader does on the accessibility bus, as a process of its own: it listens to events.
LISTENER = """
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
listener = Atspi.EventListener.new(lambda event: None)
listener.register("object:state-changed:focused")
print("listening", flush=True)
GLib.MainLoop().run()
"""


class ScreenReader:
    """Stands for a screen reader as the desktop sees one start: it says so where the desktop has
    a word for it (ScreenReaderEnabled, gone from at-spi2-core 2.58 on), and a process of its own
    listens to the accessibility bus's events until it stops."""

    def __init__(self):
        self.process = None

    def start(self):
        if bus_property("Get", "ScreenReaderEnabled") is not None:
            bus_property("Set", "ScreenReaderEnabled", "<true>")
        said = os.path.join(os.environ["TAVIMORA_TEST_DIR"], "reader.out")
        with open(said, "w") as out:
            self.process = subprocess.Popen(["/usr/bin/python3", "-c", LISTENER], stdout=out)
        wait_for(lambda: "listening" in open(said).read(), PATIENCE, "the screen reader listening")

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process = None
        if bus_property("Get", "ScreenReaderEnabled") is not None:
            bus_property("Set", "ScreenReaderEnabled", "<false>")


def application(pid):
    """The program's node on the accessibility desktop."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def nodes(root):
    """Every node below root as (role, name, node), depth first, a bounded number of them. Roles
    by their current AT-SPI names ("push button" became "button")."""
    result, todo = [], [root]
    while todo and len(result) < MOST_NODES:
        node = todo.pop()
        try:
            role = node.get_role_name()
            result.append(("button" if role == "push button" else role, node.get_name(), node))
            count = node.get_child_count()
        except gi.repository.GLib.Error:
            continue
        todo.extend(c for c in (node.get_child_at_index(i) for i in reversed(range(count))) if c is not None)
    return result


class AccessibilityTest(unittest.TestCase):
    def start(self):
        mark = len(request_log())
        program = Program(PROGRAM)
        self.addCleanup(program.stop)
        wait_for(lambda: find_window(CAPTION), PATIENCE, "the main window")
        wait_for(lambda: len(beacons_since(mark)) >= 5, PATIENCE, "the five pages loaded")
        return program, wait_for(lambda: application(program.process.pid), PATIENCE, "the program on the bus")

    def test_a_screen_reader_reads_the_page_and_every_control(self):
        reader = ScreenReader()
        reader.start()
        self.addCleanup(reader.stop)
        program, app = self.start()

        # The page in front: its document named by the page's title, with its heading and text.
        def front_document():
            for role, name, node in nodes(app):
                if role == "document web" and name == FRONT_TITLE:
                    return node
            return None
        document = wait_for(front_document, PATIENCE, "the page in front in the tree")
        inside = wait_for(lambda: [(r, n) for r, n, _ in nodes(document) if n][:40], PATIENCE, "the page's content")
        self.assertIn(("heading", FRONT_TITLE), inside)
        self.assertTrue(any(n.startswith("本地测试页面") for _, n in inside), inside)

        # The program's own controls: the tabs, the caption's buttons.
        tree = [(r, n) for r, n, _ in nodes(app)]
        for tab in ("Tavimora", "baidu搜索", "360搜索"):
            self.assertTrue(any(r == "page tab" and n.strip() == tab for r, n in tree), tab)
        for button in ("最小化", "最大化", "关闭"):
            self.assertIn(("button", button), tree)

        # Ctrl+F in the page: the find field and its buttons are read too.
        x, y, w, h = outer_geometry(find_window(CAPTION))
        click((x + w // 2, y + h // 2))
        xdotool("key", "ctrl+f")
        find_field = wait_for(lambda: [n for r, n, _ in nodes(app) if r in ("entry", "text") and n == "在网页中查找"],
                              PATIENCE, "the find field in the tree")
        self.assertEqual(find_field, ["在网页中查找"])
        tree = [(r, n) for r, n, _ in nodes(app)]
        for button in ("清除", "上一个", "下一个"):
            self.assertIn(("button", button), tree)
        # Nothing of the program's own that a user can press goes unnamed.
        self.assertEqual([r for r, n in tree if r == "button" and not n], [])

    def test_a_screen_reader_started_later_is_told_to_restart(self):
        # The accessibility bus is on, as GNOME has it, but no screen reader runs: the pages'
        # tree is not built (what it would cost: make bench-accessibility).
        program, _ = self.start()
        time.sleep(2)

        # Then one starts: the program says, to it, that its pages are read after a restart.
        reader = ScreenReader()
        reader.start()
        self.addCleanup(reader.stop)
        app = wait_for(lambda: application(program.process.pid), PATIENCE, "the program on the bus")
        said = wait_for(lambda: [n for r, n, _ in nodes(app) if "屏幕阅读器已启动" in (n or "")], PATIENCE,
                        "the program's word on the screen reader")
        self.assertIn("重新启动", said[0])
        # Until then the pages' content is not in the tree (older engines show empty documents).
        tree = nodes(app)
        self.assertNotIn(("heading", FRONT_TITLE), [(r, n) for r, n, _ in tree])
        self.assertEqual([n for r, n, node in tree if r == "document web" and node.get_child_count()], [])
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    main()
