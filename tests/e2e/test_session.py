#!/usr/bin/env python3
"""A session as a user has it, watched from outside: a download through the save dialog, two
popups, a zoom, a question waiting in a tab out of view, then the main window closed. The start
pages are the test's own (a page server of its own serves tests/harness/fixtures/session.html
for every start page).

    test_session.py PATH/TO/tavimora    (on a virtual desktop)
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

from desktop import (CAPTION, HARNESS, PATIENCE, Program, active_window, click, find_window, hosts_mapped_to, main,
                     outer_geometry, start_page_server, top_window, wait_for, windows, xdotool)

sys.path.insert(0, HARNESS)
from pageserver import payload  # noqa: E402  (the bytes the server sends)

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
SIZE = 800000  # sent slowly: about five seconds
POPUP_TITLE = "弹出窗口"


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, dirs, names in os.walk(folder) for name in names + dirs)


class SessionTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="session.", dir=os.environ["TAVIMORA_TEST_DIR"])
        self.log = os.path.join(self.top, "server.log")
        port = start_page_server(self, self.log, front="session.html")
        # A stand-in for the system's opener: it notes anything it is asked to open.
        self.bin = os.path.join(self.top, "bin")
        os.makedirs(self.bin)
        self.opened = os.path.join(self.top, "opened.log")
        for name in ("xdg-open", "gio"):
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\nprintf '%%s\\n' \"$0 $*\" >> '%s'\n" % self.opened)
            os.chmod(path, 0o755)
        self.home = os.path.join(self.top, "home")
        self.config = os.path.join(self.top, "config")
        self.downloads = os.path.join(self.home, "Downloads")
        for folder in (self.downloads, self.config):
            os.makedirs(folder)
        self.env = dict(hosts_mapped_to(port), **{
            "HOME": self.home, "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": os.path.join(self.top, "data"), "XDG_CACHE_HOME": os.path.join(self.top, "cache"),
            "PATH": self.bin + os.pathsep + os.environ["PATH"],
        })

    def entries(self, path):
        with open(self.log, encoding="utf-8") as f:
            return [e for e in map(json.loads, f) if e["path"] == path]

    def results(self, feature, host=None):
        return [e["query"] for e in self.entries("/__result")
                if e["query"].startswith("feature=%s&" % feature) or e["query"] == "feature=" + feature
                if host in (None, e["host"])]

    def test_a_whole_session_leaves_nothing_behind_and_closes_at_once(self):
        program = Program(PROGRAM, self.env)
        self.addCleanup(program.stop)
        wid = wait_for(lambda: find_window(CAPTION), PATIENCE, "the main window")
        wait_for(lambda: len(self.entries("/__loaded")) >= 5, PATIENCE, "five loaded pages")
        x, y, _, _ = outer_geometry(wid)

        # A download, saved where the dialog suggests: the Downloads folder.
        click((x + 170, y + 250))
        dialog = wait_for(lambda: find_window("保存文件"), PATIENCE, "the save dialog")
        xdotool("windowactivate", "--sync", dialog)
        xdotool("key", "Return")
        target = os.path.join(self.downloads, "session.bin")
        # While it comes in, the file has a name of its own, and the real name is not yet there.
        wait_for(lambda: files_under(self.downloads) == ["session.bin.download"], PATIENCE,
                 "session.bin.download (there is %s)" % files_under(self.downloads))
        wait_for(lambda: os.path.exists(target), PATIENCE, "session.bin complete")
        self.assertEqual(files_under(self.downloads), ["session.bin"])
        with open(target, "rb") as f:
            self.assertEqual(f.read(), payload(SIZE))

        # Two popups; each opens over the main window, which comes back to the front for the next.
        for n in (1, 2):
            xdotool("windowactivate", "--sync", wid)
            wait_for(lambda: top_window() == int(wid, 16), PATIENCE, "the main window above the popups")
            click((x + 510, y + 250))
            wait_for(lambda: len([t for _, t in windows() if t == POPUP_TITLE]) == n, PATIENCE, "popup %d" % n)
            # Drawn, so it has asked for the keys (Qt asks as a window is first exposed): a later
            # ask would take them from the main window below.
            wait_for(lambda: [e for e in self.entries("/__result") if e["query"] == "name=popuppainted&n=%d" % n],
                     PATIENCE, "popup %d drawn" % n)

        # Zoomed in with Ctrl+= (no Shift, as the key is marked): the page in front has fewer
        # CSS pixels across.
        def front_widths():
            return [int(e["query"].rsplit("width=", 1)[1]) for e in self.entries("/__loaded")
                    if e["host"] == "tavimora.zorvane.com"] \
                + [int(q.rsplit("value=", 1)[1]) for q in self.results("width", "tavimora.zorvane.com")]
        width = front_widths()[-1]
        xdotool("windowactivate", "--sync", wid)
        # Raised over the popups too, or the click lands on one of them: the window manager may
        # raise it a moment after making it active.
        wait_for(lambda: top_window() == int(wid, 16), PATIENCE, "the main window above the popups")
        click((x + 850, y + 400))  # the page's empty part: the keys go to the page
        wait_for(lambda: active_window() == int(wid, 16), PATIENCE, "the main window active")
        xdotool("key", "ctrl+equal")
        wait_for(lambda: front_widths()[-1] < width, PATIENCE, "the page zoomed in")

        # The mini-games tab, out of view, asked something (answered "cancel" at once, the question
        # kept on its tab); the page in front asks too, and its question stays open.
        wait_for(lambda: self.results("asking", "www.zorvane.com"), PATIENCE, "the question out of view")
        before = set(windows())
        click((x + 850, y + 120))
        question = wait_for(lambda: set(windows()) - before, PATIENCE, "the question's dialog")

        # Closing the main window closes everything, without asking.
        before = set(windows())
        subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        self.assertEqual(program.wait(30), 0)
        left = [t for _, t in windows() if t in (CAPTION, POPUP_TITLE, "下载", "保存文件")]
        self.assertEqual(left, [])
        self.assertEqual(set(windows()) - before, set(), "a window came up while closing")
        self.assertFalse(set(windows()) & question, "the question's dialog is still there")

        # Nothing of the program's or of Qt's in the configuration folder; nothing opened.
        self.assertEqual(files_under(self.config), [])
        self.assertFalse(os.path.exists(self.opened), "the opener was called")


if __name__ == "__main__":
    main()
