#!/usr/bin/env python3
"""The notification-area icon, used with the mouse as a person would, in a tint2 panel.

    test_tray.py PATH/TO/tavimora            (on a desktop with the panel)
    test_tray.py PATH/TO/tavimora --no-tray  (on a desktop without one: the test starts it)
"""
import os
import re
import subprocess
import sys
import time
import unittest

from desktop import (CAPTION, PATIENCE, Program, active_window, applies, find_window, main,
                     mapped_top_level_windows, move_pointer, painted_since, program_windows,
                     request_log, run, top_window, tray_icons, wait_for, window_state, xdotool)


PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
NO_TRAY = "--no-tray" in sys.argv


def press_icon(button):
    _, x, y, w, h = wait_for(lambda: tray_icons("tavimora"), PATIENCE, "the tray icon")[0]
    move_pointer(x + w // 2, y + h // 2)
    xdotool("click", str(button))


class Panel:
    """A tint2 panel started by the test."""
    def __init__(self):
        self.process = subprocess.Popen(["tint2", "-c", os.environ["TAVIMORA_TEST_TINT2RC"]],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class TrayTest(unittest.TestCase):
    def start(self):
        mark = len(request_log())
        program = Program(PROGRAM)
        self.addCleanup(program.stop)
        wid = window_id_of(wait_for(lambda: find_window(CAPTION), PATIENCE, "the main window"))
        # Up as a user first sees it: active, its page drawn. The program asks to be active once
        # its window is shown; the window manager may make a new window active by itself before
        # that, and on a busy machine the program's own request may then reach it after a test's
        # first move (and bring a window minimised that soon back, or take the focus from a
        # cover). Once the page in front has drawn, the program has long sent it.
        wait_for(lambda: active_window() == wid, PATIENCE, "the main window active")
        wait_for(lambda: painted_since(mark), PATIENCE, "the page in front drawn")
        return program, wid

    @applies(not NO_TRAY)  # needs the panel from the start
    def test_a_press_of_any_button_brings_the_window_forward(self):
        program, wid = self.start()
        self.assertTrue(wait_for(lambda: tray_icons("tavimora"), PATIENCE, "the tray icon"))
        cover = subprocess.Popen(["xmessage", "-geometry", "1900x1040+0+0", "covering Tavimora"],
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (cover.kill(), cover.wait()))
        cover_id = window_id_of(wait_for(lambda: find_window("xmessage"), PATIENCE, "the covering window"))
        for button in (1, 2, 3):
            with self.subTest(button=button):
                xdotool("windowactivate", "--sync", hex(cover_id))
                wait_for(lambda: top_window() == cover_id, PATIENCE, "the cover on top")
                before = mapped_top_level_windows()
                press_icon(button)
                wait_for(lambda: active_window() == wid, PATIENCE, "Tavimora active after button %d" % button)
                wait_for(lambda: top_window() == wid, PATIENCE, "Tavimora on top after button %d" % button)
                # Nothing else came up: no menu, no other window (a menu is a top-level window
                # of its own that never becomes the active one).
                time.sleep(0.5)
                self.assertEqual(mapped_top_level_windows() - before, set(),
                                 "a window came up with button %d" % button)
                self.assertEqual(active_window(), wid)

    @applies(not NO_TRAY)  # needs the panel from the start
    def test_minimised_stays_on_the_task_bar_and_a_press_restores(self):
        program, wid = self.start()
        xdotool("windowminimize", "--sync", hex(wid))
        wait_for(lambda: window_state(hex(wid))[0] == "Iconic", PATIENCE, "minimised")
        time.sleep(0.5)
        state, flags = window_state(hex(wid))
        self.assertEqual(state, "Iconic")
        self.assertIn("_NET_WM_STATE_HIDDEN", flags)
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", flags)
        self.assertIn(wid, [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", run("xprop", "-root", "_NET_CLIENT_LIST"))])
        press_icon(1)
        wait_for(lambda: window_state(hex(wid))[0] == "Normal", PATIENCE, "restored by the press")
        wait_for(lambda: active_window() == wid, PATIENCE, "Tavimora active")

    @applies(not NO_TRAY)  # needs the panel from the start
    def test_closing_removes_the_icon_at_once(self):
        program, wid = self.start()
        wait_for(lambda: tray_icons("tavimora"), PATIENCE, "the tray icon")
        subprocess.run(["wmctrl", "-i", "-c", hex(wid)], check=True, timeout=20)
        # How soon is for the benchmarks to say; a busy machine may take its time.
        wait_for(lambda: not tray_icons("tavimora"), PATIENCE, "the icon to go")
        self.assertEqual(program.wait(), 0)

    @applies(NO_TRAY)  # needs a desktop without a panel
    def test_icon_appears_when_a_panel_starts_and_returns_when_it_restarts(self):
        program, wid = self.start()
        # With nowhere to put its icon the program runs on with its window alone: no stray icon
        # window of its own on the screen.
        time.sleep(1)
        self.assertIsNone(program.process.poll())
        self.assertEqual(program_windows("tavimora"), {wid})
        panel = Panel()
        self.addCleanup(panel.stop)
        wait_for(lambda: tray_icons("tavimora"), PATIENCE, "the icon in the new panel")
        panel.stop()
        panel = Panel()
        self.addCleanup(panel.stop)
        wait_for(lambda: tray_icons("tavimora"), PATIENCE, "the icon back in the restarted panel")
        press_icon(1)
        wait_for(lambda: active_window() == wid, PATIENCE, "Tavimora active")


def window_id_of(text):
    return int(text, 16)


if __name__ == "__main__":
    main()
