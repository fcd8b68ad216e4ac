#!/usr/bin/env python3
"""The program as a Wayland client, in a headless Wayland compositor (weston) started here.

    test_wayland.py PATH/TO/tavimora    (on a virtual desktop, for its page server)
"""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

from desktop import Program, main, painted_since, request_log, start_pages_since, wait_for

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
SOCKET = "tavimora-test"
OWN_LINES = ["Running as root: the web page sandbox is turned off."] if os.geteuid() == 0 else []


class Compositor:
    """weston on its headless backend, with a runtime folder of its own."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="wayland.", dir=os.environ["TAVIMORA_TEST_DIR"])
        os.chmod(self.runtime, 0o700)
        self.log = open(os.path.join(self.runtime, "weston.log"), "w")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + SOCKET,
             "--width=1280", "--height=800", "--idle-time=0"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime), stdout=self.log, stderr=self.log)
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, SOCKET)), 10, "weston's socket")

    def client_environment(self):
        """What a program started in a Wayland session sees."""
        return {"DISPLAY": None, "WAYLAND_DISPLAY": SOCKET, "XDG_RUNTIME_DIR": self.runtime,
                "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": None}

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.log.close()


class WaylandTest(unittest.TestCase):
    def test_runs_shows_its_pages_and_closes(self):
        compositor = Compositor()
        self.addCleanup(compositor.stop)
        mark = len(request_log())
        program = Program(PROGRAM, compositor.client_environment())
        self.addCleanup(program.stop)

        hosts = lambda entries: sorted({e["host"] for e in entries})
        wait_for(lambda: len(start_pages_since(mark)) >= 5, 30, "the five start pages")
        self.assertEqual(len(start_pages_since(mark)), 5)
        # The window is on the screen: the page in front has drawn itself, and only that one.
        wait_for(lambda: painted_since(mark), 30, "the first tab's page drawn")
        self.assertEqual(hosts(painted_since(mark)), ["tavimora.zorvane.com"])

        # A session that ends closes it as its close button would.
        os.kill(program.process.pid, signal.SIGTERM)
        self.assertEqual(program.wait(), 0)
        # Nothing of Qt's or the engine's, whatever the platform has to say.
        self.assertEqual(program.errors(), OWN_LINES)


if __name__ == "__main__":
    main()
