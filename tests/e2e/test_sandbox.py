#!/usr/bin/env python3
"""The web page sandbox, checked from outside: for an ordinary user every page process of the
program runs sandboxed; as root the sandbox is off and the program says so.

    test_sandbox.py PATH/TO/tavimora    (on a virtual desktop)

Run as root, it runs the program as an ordinary user made for the purpose (tavimora-test) as
well as root; run as an ordinary user, as that user alone.
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from desktop import CAPTION, PATIENCE, Program, beacons_since, main, request_log, wait_for, windows

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
ROOT_LINE = "Running as root: the web page sandbox is turned off."
HARNESS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "harness")


def ordinary_user():
    """The user to run the program as: this one, or as root one made for the purpose."""
    if os.geteuid() != 0:
        return pwd.getpwuid(os.geteuid())
    made = subprocess.run([os.path.join(HARNESS, "test-user.sh")], capture_output=True, text=True,
                          check=True, timeout=30)
    return pwd.getpwnam(made.stdout.strip())


def tree(pid):
    """The process and its descendants, as {pid: parent}."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    result, todo = {}, [pid]
    while todo:
        p = todo.pop()
        result[p] = parents.get(p)
        todo.extend(c for c, parent in parents.items() if parent == p)
    return result


def status(pid, field):
    with open("/proc/%d/status" % pid) as f:
        return next(line.split()[1] for line in f if line.startswith(field + ":"))


def command_line(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return f.read().replace(b"\0", b" ").decode(errors="replace")


class SandboxTest(unittest.TestCase):
    def start(self, user=None):
        """Starts the program (as user, when given) and waits for its five pages."""
        mark = len(request_log())
        env = {}
        if user:
            # A home and a runtime folder of the user's own; the display needs no authority here.
            home = tempfile.mkdtemp(prefix="sandbox.", dir=os.environ["TAVIMORA_TEST_DIR"])
            os.chown(home, user.pw_uid, user.pw_gid)
            os.chmod(os.environ["TAVIMORA_TEST_DIR"], 0o755)
            self.addCleanup(shutil.rmtree, home, True)
            env = {"HOME": home, "XDG_RUNTIME_DIR": home, "XDG_DATA_HOME": home + "/data",
                   "XDG_CACHE_HOME": home + "/cache", "XDG_CONFIG_HOME": home + "/config"}
        path = PROGRAM
        if user and os.geteuid() == 0:
            # A copy the user can reach wherever the build is (a root's home folder, say).
            path = os.path.join(home, "tavimora")
            shutil.copy(PROGRAM, path)
            os.chmod(path, 0o755)
        program = Program(path, env, user=user.pw_name if user and os.geteuid() == 0 else None)
        self.addCleanup(program.stop)
        wait_for(lambda: CAPTION in [t for _, t in windows()], PATIENCE, "the main window")
        wait_for(lambda: len(beacons_since(mark)) >= 5, PATIENCE, "the five pages loaded")
        return program

    def test_every_page_process_of_an_ordinary_user_is_sandboxed(self):
        user = ordinary_user()
        program = self.start(user)
        processes = tree(program.process.pid)
        # The pages run in the processes at the ends of the tree that a zygote of the engine made:
        # not the ones the program started itself (its zygotes; the one for helpers runs no page).
        leaves = [p for p in processes if p not in processes.values() and processes[p] != program.process.pid]
        own = {kind: os.readlink("/proc/self/ns/" + kind) for kind in ("user", "pid")}
        self.assertGreaterEqual(len(leaves), 5, leaves)
        for pid in leaves:
            with self.subTest(pid=pid, command=command_line(pid)[:120]):
                self.assertEqual(int(status(pid, "Uid")), user.pw_uid)
                self.assertEqual(status(pid, "Seccomp"), "2")
                self.assertNotIn("--no-sandbox", command_line(pid))
                namespaced = all(os.readlink("/proc/%d/ns/%s" % (pid, kind)) != own[kind] for kind in own)
                setuid_sandbox = "chrome-sandbox" in command_line(processes[pid])
                self.assertTrue(namespaced or setuid_sandbox)
        self.assertNotIn(ROOT_LINE, program.errors())

    @unittest.skipUnless(os.geteuid() == 0, "the program runs as root only when the test does")
    def test_as_root_the_sandbox_is_off_and_said_so(self):
        program = self.start()
        self.assertIn(ROOT_LINE, program.errors())


if __name__ == "__main__":
    main()
