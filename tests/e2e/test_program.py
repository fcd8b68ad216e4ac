#!/usr/bin/env python3
"""End-to-end tests: start the built program as a user would and watch it from outside.

Run on a virtual desktop of two 1920x1080 monitors side by side (tests/harness/virtual-desktop.sh):
    test_program.py PATH/TO/tavimora PATH/TO/tavimora-refusing
"""
import os
import subprocess
import sys
import time
import unittest

from desktop import (CAPTION, PATIENCE, Program, active_window, beacons_since, main, outer_geometry,
                     page_requests, request_log, wait_for, windows, wrongly_sized_since)


DESKTOP = (0, 0, 3840, 1080)
START_PAGES = sorted([
    ("tavimora.zorvane.com", "/", "from=soft"),
    ("www.zorvane.com", "/ogame_list/0_1.html", "from=soft"),
    ("zorvane.com", "/url/g.htm", ""),
    ("www.baidu.com", "/s", "wd=zorvane.com"),
    ("www.so.com", "/s", "q=zorvane.com"),
])
ROOT_LINE = "Running as root: the web page sandbox is turned off."
# A normal start and close prints only the program's own lines.
OWN_LINES = [ROOT_LINE] if os.geteuid() == 0 else []

SECOND_COPY = ("Another copy of the program is using the browser profile: this copy keeps no "
               "cookies or storage after it ends.")

PROGRAM, REFUSING = sys.argv[1:3] if len(sys.argv) >= 3 else (None, None)


class ProgramTest(unittest.TestCase):
    def test_start_show_and_close(self):
        mark = len(request_log())
        program = Program(PROGRAM)
        self.addCleanup(program.stop)
        wid = wait_for(lambda: next((w for w, t in windows() if t == CAPTION), None), PATIENCE,
                       "the main window")

        # Centred on the rectangle of both monitors: it straddles the two.
        x, y, w, h = wait_for(lambda: (lambda g: g if g[2] > 910 else None)(outer_geometry(wid)),
                              PATIENCE, "the window frame")
        dx, dy, dw, dh = DESKTOP
        expected = (max(dx, dx + dw // 2 - w // 2), max(dy, dy + dh // 2 - h // 2))
        wait_for(lambda: outer_geometry(wid)[:2] == expected, PATIENCE,
                 "the window at %s, it is at %s" % (expected, outer_geometry(wid)[:2]))
        self.assertEqual(outer_geometry(wid)[2:], (w, h))
        self.assertLess(expected[0], 1920)
        self.assertGreater(expected[0] + w, 1920)

        # The five start pages, requested once each under their real host names.
        wait_for(lambda: len(page_requests(mark)) >= 5, PATIENCE, "five page requests")
        time.sleep(0.5)
        self.assertEqual(sorted(page_requests(mark)), START_PAGES)
        # Loaded, so that their consoles have spoken (they are not heard without the switch).
        wait_for(lambda: len(beacons_since(mark)) >= 5, PATIENCE, "five loaded pages")
        # Each at the size its tab shows it at, from its first script on, in front or not.
        self.assertEqual(wrongly_sized_since(mark), [])

        subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        self.assertEqual(program.wait(), 0)
        self.assertNotIn(wid, [w for w, _ in windows()])
        self.assertEqual(program.errors(), OWN_LINES)

    def test_two_copies_side_by_side(self):
        mark = len(request_log())
        first, second = Program(PROGRAM), Program(PROGRAM)
        self.addCleanup(first.stop)
        self.addCleanup(second.stop)
        ids = wait_for(lambda: (lambda w: w if len(w) == 2 else None)(
            [wid for wid, t in windows() if t == CAPTION]), PATIENCE, "two main windows")
        wait_for(lambda: len(beacons_since(mark)) >= 10, PATIENCE, "both copies' pages loaded")
        # One closed with Alt+F4, the other through the window manager's close request. The key
        # goes to the active window: the first, once the window manager says so (a window mapped
        # a moment earlier may still take the focus as it comes up).
        wait_for(lambda: subprocess.run(["xdotool", "windowactivate", "--sync", ids[0]], timeout=20).returncode == 0
                 and active_window() == int(ids[0], 16), PATIENCE, "the first window active")
        subprocess.run(["xdotool", "key", "alt+F4"], check=True, timeout=20)
        wait_for(lambda: ids[0] not in [w for w, _ in windows()], PATIENCE, "the first window to close")
        subprocess.run(["wmctrl", "-i", "-c", ids[1]], check=True, timeout=20)
        self.assertEqual((first.wait(), second.wait()), (0, 0))
        # One of them says it runs on a private profile, and that is all either says.
        self.assertEqual(sorted([first.errors(), second.errors()], key=len),
                         [OWN_LINES, OWN_LINES + [SECOND_COPY]])

    def test_the_engine_speaks_only_when_asked(self):
        program = Program(PROGRAM, {"TAVIMORA_DEBUG": "1"})
        self.addCleanup(program.stop)
        mark = len(request_log())
        wid = wait_for(lambda: next((w for w, t in windows() if t == CAPTION), None), PATIENCE, "the main window")
        wait_for(lambda: len(beacons_since(mark)) >= 5, PATIENCE, "five loaded pages")
        subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        self.assertEqual(program.wait(), 0)
        # With the developers' switch, the engine's and Qt's own lines are there too: here the
        # pages' console.
        self.assertTrue([line for line in program.errors() if "test page loaded" in line], program.errors())

    def test_refused_start_page(self):
        mark = len(request_log())
        program = Program(REFUSING)
        self.addCleanup(program.stop)
        title = "tavimora-refusing"
        box = wait_for(lambda: [w for w, t in windows() if t == title], PATIENCE, "the error box")
        time.sleep(1)
        now = windows()
        self.assertEqual(len([w for w, t in now if t == title]), 1, now)
        self.assertNotIn(CAPTION, [t for _, t in now])

        subprocess.run(["xdotool", "windowactivate", "--sync", box[0]], check=True, timeout=20)
        subprocess.run(["xdotool", "key", "Return"], check=True, timeout=20)
        self.assertEqual(program.wait(), 1)
        self.assertNotIn(CAPTION, [t for _, t in windows()])
        # Construction stopped at tab 4: tabs 4, 5 and 1 never asked for their pages.
        hosts = {h for h, _, _ in page_requests(mark)}
        self.assertFalse(hosts & {"www.baidu.com", "www.so.com", "tavimora.zorvane.com"}, hosts)

    def test_without_a_display(self):
        # Started from a console or a service: no display named, or one that nobody serves.
        cases = [
            ({"DISPLAY": None, "WAYLAND_DISPLAY": None},
             'No display could be opened (DISPLAY is not set, WAYLAND_DISPLAY is not set).'),
            ({"DISPLAY": ":93", "WAYLAND_DISPLAY": None},
             'No display could be opened (DISPLAY=":93", WAYLAND_DISPLAY is not set).'),
        ]
        for env, line in cases:
            with self.subTest(display=env["DISPLAY"]):
                program = Program(PROGRAM, env)
                self.addCleanup(program.stop)
                self.assertEqual(program.wait(), 1)
                self.assertEqual(program.errors(), [line])


if __name__ == "__main__":
    main()
