#!/usr/bin/env python3
"""Started while its sites cannot be reached, the program loads them by itself once they can.

    test_offline.py PATH/TO/tavimora    (on a virtual desktop)
"""
import json
import os
import signal
import socket
import subprocess
import sys
import time
import unittest

from desktop import BEACONS, CAPTION, Program, main, wait_for, windows

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness")
START_PAGES = sorted(["tavimora.zorvane.com", "www.zorvane.com", "zorvane.com", "www.baidu.com", "www.so.com"])
# The pauses before the first attempts: the third comes 2 + 5 + 10 s after the first failure.
PACE = (2, 5, 10)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class OfflineTest(unittest.TestCase):
    def test_five_tabs_come_back_with_the_network(self):
        port = free_port()
        log = os.path.join(os.environ["TAVIMORA_TEST_DIR"], "offline.log")
        # Every host leads to a port where nothing answers yet: connection refused.
        rules = '--host-resolver-rules="MAP * 127.0.0.1:%d"' % port
        started = time.monotonic()
        program = Program(PROGRAM, {"QTWEBENGINE_CHROMIUM_FLAGS": rules})
        self.addCleanup(program.stop)
        # The window shows as usual, and no box asks anything.
        wait_for(lambda: CAPTION in [t for _, t in windows()], 30, "the main window")
        self.assertEqual([t for _, t in windows() if t not in (CAPTION, "tint2")], [])

        # The network comes back 10 s after the start.
        time.sleep(max(0, started + 10 - time.monotonic()))
        server = subprocess.Popen([sys.executable, os.path.join(HARNESS, "pageserver.py"), "--port", str(port),
                                   "--port-file", log + ".port", "--log", log])
        self.addCleanup(lambda: (server.terminate(), server.wait()))
        up = time.monotonic()

        def entries():
            with open(log, encoding="utf-8") as f:
                return [json.loads(line) for line in f]
        # Within the pace: by the next attempt, at most the longest pause after the network came
        # back (with room for a busy machine), not at the user's next click.
        wait_for(lambda: os.path.exists(log) and len([e for e in entries() if e["path"] == "/__loaded"]) >= 5,
                 PACE[-1] + 20, "the five start pages loaded again")
        # Each page asked for once: the first attempt that reached the network loaded it.
        pages = [e for e in entries() if e["path"] not in BEACONS]
        self.assertEqual(sorted(e["host"] for e in pages), START_PAGES)
        print("loaded again %.1f s after the network came back" % (time.monotonic() - up))

        os.kill(program.process.pid, signal.SIGTERM)
        self.assertEqual(program.wait(), 0)


if __name__ == "__main__":
    main()
