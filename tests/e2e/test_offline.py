#!/usr/bin/env python3
"""Started while its sites cannot be reached, the program loads them by itself once they can:
on its own pace, or at once when NetworkManager says the network is back (a stand-in for it,
tests/harness/network_manager.py, on a bus of the test's own).

    test_offline.py PATH/TO/tavimora    (on a virtual desktop)
"""
import json
import os
import select
import signal
import socket
import subprocess
import sys
import time
import unittest

from desktop import (BEACONS, CAPTION, HARNESS, PATIENCE, Program, hosts_mapped_to, main, start_page_server,
                     wait_for, windows)

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
START_PAGES = sorted(["tavimora.zorvane.com", "www.zorvane.com", "zorvane.com", "www.baidu.com", "www.so.com"])
# The pauses before the first attempts: the third comes 2 + 5 + 10 s after the first failure.
PACE = (2, 5, 10)
# And the fourth 30 s after the third.
FOURTH_PAUSE = 30
# Seconds after the first failure by which the third attempt has surely been made, the five tabs'
# failures and attempts a few seconds apart on a busy machine.
THIRD_PASSED = sum(PACE) + 10


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_line(process, seconds):
    """The next line a process prints, waiting for it at most seconds."""
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    return process.stdout.readline().strip() if ready else None


def loaded(log):
    """Pages of the program loaded from the server that writes log."""
    if not os.path.exists(log):
        return 0
    with open(log, encoding="utf-8") as f:
        return len([e for e in map(json.loads, f) if e["path"] == "/__loaded"])


class OfflineTest(unittest.TestCase):
    def test_at_once_when_network_manager_says_the_network_is_back(self):
        # A bus of the test's own for the program's system bus, with a NetworkManager on it that
        # says there is no network.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: (bus.terminate(), bus.wait()))
        address = bus.stdout.readline().strip()
        self.assertTrue(address, "the bus did not start")
        manager = subprocess.Popen(["/usr/bin/python3", os.path.join(HARNESS, "network_manager.py"), address, "offline"],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (manager.kill(), manager.wait()))
        self.assertEqual(read_line(manager, PATIENCE), "ready")

        port = free_port()
        log = os.path.join(os.environ["TAVIMORA_TEST_DIR"], "network-manager.log")
        program = Program(PROGRAM, dict(hosts_mapped_to(port), DBUS_SYSTEM_BUS_ADDRESS=address))
        self.addCleanup(program.stop)
        wait_for(lambda: CAPTION in [t for _, t in windows()], PATIENCE, "the main window")
        # The program asks NetworkManager about the network when its first load fails: the
        # pace is counted from there, however long the start took.
        self.assertEqual(read_line(manager, PATIENCE), "asked")
        failed = time.monotonic()
        # Past the third attempt, in the long pause before the fourth: the sites can be reached
        # again, but NetworkManager has not said so.
        time.sleep(max(0, failed + THIRD_PASSED - time.monotonic()))
        start_page_server(self, log, port)
        time.sleep(1)
        self.assertEqual(loaded(log), 0, "loaded before NetworkManager said anything")
        manager.stdin.write("online\n")
        manager.stdin.flush()
        self.assertEqual(read_line(manager, PATIENCE), "now online")
        said = time.monotonic()
        # Well before the fourth attempt would have come.
        wait_for(lambda: loaded(log) >= 5, failed + sum(PACE) + FOURTH_PAUSE - 3 - time.monotonic(),
                 "the five start pages loaded once NetworkManager said the network was back")
        print("loaded again %.1f s after NetworkManager said so" % (time.monotonic() - said))
        os.kill(program.process.pid, signal.SIGTERM)
        self.assertEqual(program.wait(), 0)

    def test_five_tabs_come_back_with_the_network(self):
        port = free_port()
        log = os.path.join(os.environ["TAVIMORA_TEST_DIR"], "offline.log")
        # Every host leads to a port where nothing answers yet: connection refused.
        started = time.monotonic()
        program = Program(PROGRAM, hosts_mapped_to(port))
        self.addCleanup(program.stop)
        # The window shows as usual, and no box asks anything.
        wait_for(lambda: CAPTION in [t for _, t in windows()], PATIENCE, "the main window")
        self.assertEqual([t for _, t in windows() if t not in (CAPTION, "tint2")], [])

        # The network comes back 10 s after the start.
        time.sleep(max(0, started + 10 - time.monotonic()))
        start_page_server(self, log, port)
        up = time.monotonic()
        # Within the pace: by the next attempt, at most the longest pause after the network came
        # back (with room for a busy machine), not at the user's next click.
        wait_for(lambda: loaded(log) >= 5, PACE[-1] + 20, "the five start pages loaded again")
        # Each page asked for once: the first attempt that reached the network loaded it.
        with open(log, encoding="utf-8") as f:
            pages = [e for e in map(json.loads, f) if e["path"] not in BEACONS]
        self.assertEqual(sorted(e["host"] for e in pages), START_PAGES)
        print("loaded again %.1f s after the network came back" % (time.monotonic() - up))

        os.kill(program.process.pid, signal.SIGTERM)
        self.assertEqual(program.wait(), 0)


if __name__ == "__main__":
    main()
