#!/usr/bin/env python3
"""The program as a Wayland client, in a Wayland compositor (weston) started here: headless, or
drawing into the virtual desktop's X server, which gives it a pointer that xdotool moves.

    test_wayland.py PATH/TO/tavimora    (on a virtual desktop without a window manager)
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from desktop import (PATIENCE, Program, main, move_pointer, painted_since, request_log, start_pages_since,
                     wait_for, xdotool)

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
SOCKET = "tavimora-test"
OWN_LINES = ["Running as root: the web page sandbox is turned off."] if os.geteuid() == 0 else []


# The line under the skin's caption bar, as the skin draws it.
CAPTION_LINE = bytes((0x8f, 0xb2, 0xe0))


class Compositor:
    """weston with a runtime folder of its own: headless, or in a window of the X server (at its
    top left corner, so that the screen's coordinates are the compositor's)."""

    def __init__(self, backend="headless-backend.so"):
        self.runtime = tempfile.mkdtemp(prefix="wayland.", dir=os.environ["TAVIMORA_TEST_DIR"])
        os.chmod(self.runtime, 0o700)
        self.log = open(os.path.join(self.runtime, "weston.log"), "w")
        self.process = subprocess.Popen(
            ["weston", "--backend=" + backend, "--use-pixman", "--socket=" + SOCKET,
             "--width=1280", "--height=800", "--idle-time=0"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=self.log, stderr=self.log)
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, SOCKET)), PATIENCE, "weston's socket")

    def client_environment(self):
        """What a program started in a Wayland session sees."""
        return {"DISPLAY": None, "WAYLAND_DISPLAY": SOCKET, "XDG_RUNTIME_DIR": self.runtime,
                "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": None}

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.log.close()


def caption_line():
    """Where the line under the caption bar starts on the screen (x, y), or None."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, timeout=20).stdout
    header, width_height, _, pixels = data.split(b"\n", 3)
    width, height = map(int, width_height.split())
    run_of = CAPTION_LINE * 400
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        at = row.find(run_of)
        while at >= 0 and at % 3:
            at = row.find(run_of, at + 1)
        if at >= 0:
            return at // 3, y
    return None


def protocol_since(program, mark):
    """The program's protocol lines (requests and events) from line mark on. libwayland writes an
    object as xdg_toplevel@25, from 1.22 on as xdg_toplevel#25."""
    return program.errors()[mark:]


def moves_asked(program, mark=0):
    """The program's requests to the compositor to move its window."""
    return [line for line in protocol_since(program, mark) if re.search(r"-> xdg_toplevel[@#]\d+\.move\(", line)]


def pointer_events(program, mark, event):
    """Pointer events the program has received since mark: "enter", or "button" with the left
    button pressed (BTN_LEFT, 272; state 1)."""
    pattern = {"enter": r"wl_pointer[@#]\d+\.enter\(",
               "button": r"wl_pointer[@#]\d+\.button\(\d+, \d+, 272, 1\)"}[event]
    return [line for line in protocol_since(program, mark) if "->" not in line and re.search(pattern, line)]


class WaylandTest(unittest.TestCase):
    def test_dragging_the_caption_has_the_compositor_move_the_window(self):
        compositor = Compositor("x11-backend.so")
        self.addCleanup(compositor.stop)
        mark = len(request_log())
        # Its protocol requests on standard error (the developers' switch lets them through).
        program = Program(PROGRAM, dict(compositor.client_environment(), WAYLAND_DEBUG="client",
                                        TAVIMORA_DEBUG="1"))
        self.addCleanup(program.stop)
        wait_for(lambda: painted_since(mark), PATIENCE, "the first tab's page drawn")
        # The pointer outside the compositor's window, where it hides nothing.
        move_pointer(1900, 1060)
        x, y = wait_for(caption_line, PATIENCE, "the caption bar on the screen")

        # Into the compositor's window from outside it, so that it notices the pointer. Each step
        # waits for the program to have seen it (its protocol log shows the events it received):
        # the pointer in its window, the button pressed, then the move it asks for once the
        # pointer has travelled a little with the button down (a Wayland client cannot place
        # itself). The button stays down until it has asked, since a busy program asking after
        # the release would be refused. The bounds only end a failure.
        start = (x + 300, y - 20)
        mark = len(program.errors())
        move_pointer(*start)
        wait_for(lambda: pointer_events(program, mark, "enter"), PATIENCE,
                 "the pointer entering the program's window")
        mark = len(program.errors())
        xdotool("mousedown", "1")
        try:
            wait_for(lambda: pointer_events(program, mark, "button"), PATIENCE,
                     "the program seeing the button pressed")
            # A few pixels at a time, as a hand moves, until the program asks.
            step = [0]

            def nudge():
                if moves_asked(program, mark):
                    return True
                step[0] = step[0] % 6 + 1
                xdotool("mousemove", str(start[0] + 2 * step[0]), str(start[1] + step[0]))
                return False
            wait_for(nudge, PATIENCE, "an xdg_toplevel.move request")
            at = start[0] + 2 * step[0], start[1] + step[0]
            for i in range(1, 26):
                time.sleep(0.005)
                xdotool("mousemove", str(at[0] + (start[0] + 100 - at[0]) * i // 25),
                        str(at[1] + (start[1] + 60 - at[1]) * i // 25))
            time.sleep(0.1)
        finally:
            xdotool("mouseup", "1")
        # The pointer's picture away from the line looked for: the compositor keeps drawing it
        # where the pointer last was in its window, so it goes to a corner of that window.
        move_pointer(5, 790)
        wait_for(lambda: caption_line() == (x + 100, y + 60), PATIENCE,
                 "the window moved by 100,60 (it was at %s)" % ((x, y),))
        os.kill(program.process.pid, signal.SIGTERM)
        self.assertEqual(program.wait(), 0)

    def test_runs_shows_its_pages_and_closes(self):
        compositor = Compositor()
        self.addCleanup(compositor.stop)
        mark = len(request_log())
        program = Program(PROGRAM, compositor.client_environment())
        self.addCleanup(program.stop)

        hosts = lambda entries: sorted({e["host"] for e in entries})
        wait_for(lambda: len(start_pages_since(mark)) >= 5, PATIENCE, "the five start pages")
        self.assertEqual(len(start_pages_since(mark)), 5)
        # The window is on the screen: the page in front has drawn itself, and only that one.
        wait_for(lambda: painted_since(mark), PATIENCE, "the first tab's page drawn")
        self.assertEqual(hosts(painted_since(mark)), ["tavimora.zorvane.com"])

        # A session that ends closes it as its close button would.
        os.kill(program.process.pid, signal.SIGTERM)
        self.assertEqual(program.wait(), 0)
        # Nothing of Qt's or the engine's, whatever the platform has to say.
        self.assertEqual(program.errors(), OWN_LINES)


if __name__ == "__main__":
    main()
