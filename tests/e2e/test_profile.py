#!/usr/bin/env python3
"""What the program keeps between runs: after a close, after a signal, with two copies at once,
and what it says when it cannot keep anything.

    test_profile.py PATH/TO/tavimora    (on a virtual desktop; the profile lives in its scratch folder)
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from desktop import (CAPTION, PATIENCE, Program, beacons_since, forgotten_since, main, request_log, wait_for,
                     windows, wrongly_sized_since)


SECOND_COPY = ("Another copy of the program is using the browser profile: this copy keeps no "
               "cookies or storage after it ends.")
COOKIES_NOT_WRITTEN = ("The browser profile's cookies were not written out within 3 s; the latest "
                       "may be lost.")
PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None


def read_only(test, folder):
    """Makes a folder read-only for this user until the test ends: for root, whom permissions do
    not stop, a read-only bind mount."""
    if os.geteuid() != 0:
        os.chmod(folder, 0o555)
        test.addCleanup(os.chmod, folder, 0o755)
        return
    mounted = subprocess.run(["mount", "--bind", folder, folder], capture_output=True)
    if mounted.returncode != 0:
        test.skipTest("cannot make a read-only folder as root here: " + mounted.stderr.decode())
    test.addCleanup(subprocess.run, ["umount", folder], check=True)
    subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)


def fresh_profile():
    """Variables for a run on profile folders of its own, empty."""
    top = tempfile.mkdtemp(prefix="profile.", dir=os.environ["TAVIMORA_TEST_DIR"])
    return {"XDG_DATA_HOME": os.path.join(top, "data"), "XDG_CACHE_HOME": os.path.join(top, "cache")}


def start(env=None):
    """Starts the program and waits for its window and its five pages; returns the program,
    its window and the log mark."""
    mark = len(request_log())
    # With Qt's and the engine's own words on standard error, for a failure to show.
    program = Program(PROGRAM, dict(env or {}, TAVIMORA_DEBUG="1"))
    wid = wait_for(lambda: next((w for w, t in windows() if t == CAPTION), None), PATIENCE, "the window")
    wait_for(lambda: len(beacons_since(mark)) >= 5, PATIENCE, "five loaded pages")
    return program, wid, mark


# What the last run_once printed: when a run finds nothing of an earlier one's, its words say
# whether it ran on a private profile.
last_errors = []


def run_once(env=None):
    """Starts the program, waits for its five pages and closes it; returns the log mark."""
    program, wid, mark = start(env)
    try:
        subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        assert program.wait() == 0
    finally:
        program.stop()
    last_errors[:] = program.errors()
    return mark


def engine_thread(program, name):
    """The id of the program's thread of that name."""
    tasks = "/proc/%d/task" % program.process.pid
    for tid in os.listdir(tasks):
        with open(os.path.join(tasks, tid, "comm")) as f:
            if f.read().strip() == name:
                return tid
    raise AssertionError("the program has no thread %s" % name)


def traced(program, tid):
    """Whether a debugger (strace) is attached to the program's thread."""
    with open("/proc/%d/task/%s/status" % (program.process.pid, tid)) as f:
        return any(line.split()[1] != "0" for line in f if line.startswith("TracerPid:"))


def said(program, line):
    """Whether the program said line (with the developers' switch on, its lines carry its name)."""
    return any(said == line or said.endswith(": " + line) for said in program.errors())


class ProfileTest(unittest.TestCase):
    def assert_kept(self, mark, closed=None):
        """closed: the program whose close was to keep it all; what it said comes with a failure."""
        self.assertEqual(len(beacons_since(mark)), 5)
        before = ("the closed run said:\n" + "\n".join(closed.errors()[-40:]) + "\n") if closed else ""
        self.assertEqual(forgotten_since(mark), [],
                         before + "the next run said:\n" + "\n".join(last_errors[-40:]))

    def test_cookies_and_storage_survive_a_restart(self):
        run_once()
        # Session cookies too: many sites keep a login in one.
        warm = run_once()
        self.assert_kept(warm)
        # Pages from the cache run at their real size too.
        self.assertEqual(wrongly_sized_since(warm), [])

    def test_a_second_copy_runs_on_a_private_profile(self):
        run_once()
        mark = len(request_log())
        copies = [Program(PROGRAM), Program(PROGRAM)]
        for copy in copies:
            self.addCleanup(copy.stop)
        ids = wait_for(lambda: (lambda w: w if len(w) == 2 else None)(
            [wid for wid, t in windows() if t == CAPTION]), PATIENCE, "two windows")
        # Both copies' pages have all been asked for, so that none of the private copy's requests
        # (without cookies) reaches the page server during the next run and is taken for one of its.
        wait_for(lambda: len(beacons_since(mark)) >= 10, PATIENCE, "both copies' pages loaded")
        for wid in ids:
            subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        self.assertEqual([copy.wait() for copy in copies], [0, 0])
        private = [said(copy, SECOND_COPY) for copy in copies]
        self.assertEqual(sorted(private), [False, True])
        # The first copy's cookies and storage are all still there.
        self.assert_kept(run_once(), copies[private.index(False)])

    def test_cookies_set_just_before_a_close_survive_a_slow_engine(self):
        # On a busy machine the engine's network thread may let go of the cookie database only
        # after the rest of the program is done: the program must wait for it, or the cookies of
        # the last half minute are lost. Here every socket that thread lets go of takes 50 ms,
        # a few times what a busy machine makes of it and still well inside the 3 s the program
        # waits at most, however busy this machine is.
        env = fresh_profile()
        program, wid, _ = start(env)
        self.addCleanup(program.stop)
        thread = engine_thread(program, "NetworkService")
        slow = subprocess.Popen(["strace", "-qq", "-o", "/dev/null", "-p", thread, "-e", "trace=close,epoll_ctl",
                                 "-e", "inject=close,epoll_ctl:delay_enter=50000"], stderr=subprocess.PIPE)
        self.addCleanup(slow.kill)
        wait_for(lambda: traced(program, thread) or slow.poll() is not None, PATIENCE, "strace on the engine's thread")
        if slow.poll() is not None:
            self.fail("strace could not slow the thread: " + slow.stderr.read().decode())
        subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        self.assertEqual(program.wait(), 0)
        self.assertFalse(said(program, COOKIES_NOT_WRITTEN), program.errors())
        self.assert_kept(run_once(env), program)

    def test_a_signal_closes_as_the_close_button_does(self):
        # A logout or `kill` (SIGTERM), Ctrl+C in the terminal, which reaches the whole process
        # group (SIGINT), a closed terminal (SIGHUP).
        for number, group in ((signal.SIGTERM, False), (signal.SIGINT, True), (signal.SIGHUP, False)):
            with self.subTest(signal=signal.Signals(number).name):
                env = fresh_profile()
                program, _, _ = start(env)
                self.addCleanup(program.stop)
                # The pages have only just stored their item and got their cookies.
                time.sleep(1)
                (os.killpg if group else os.kill)(program.process.pid, number)
                self.assertEqual(program.wait(), 0)
                # It waited for nothing but the cookies' writing (how long a close takes is the
                # bench's to measure).
                self.assertFalse(said(program, COOKIES_NOT_WRITTEN), program.errors())
                self.assertNotIn(CAPTION, [t for _, t in windows()])
                self.assert_kept(run_once(env), program)

    def test_an_unusable_profile_folder_is_named_and_pages_still_load(self):
        # A file where the data folder should be.
        env = fresh_profile()
        os.makedirs(env["XDG_DATA_HOME"])
        open(os.path.join(env["XDG_DATA_HOME"], "tavimora"), "w").close()
        folder = os.path.join(env["XDG_DATA_HOME"], "tavimora", "QtWebEngine", "Default")
        self.assert_runs_privately(env, "The browser profile folder %s cannot be made (Not a directory)"
                                   % folder)

        # The folder of an earlier run, now read-only.
        env = fresh_profile()
        run_once(env)
        folder = os.path.join(env["XDG_DATA_HOME"], "tavimora", "QtWebEngine", "Default")
        read_only(self, folder)
        reason = "Permission denied" if os.geteuid() else "Read-only file system"
        self.assert_runs_privately(env, "The browser profile folder %s cannot be written (%s)"
                                   % (folder, reason))

    def assert_runs_privately(self, env, refusal):
        program, wid, _ = start(env)
        self.addCleanup(program.stop)
        subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        self.assertEqual(program.wait(), 0)
        line = refusal + ": this copy keeps no cookies or storage after it ends."
        self.assertTrue(said(program, line), program.errors())
        self.assertFalse(said(program, SECOND_COPY), program.errors())

    def test_a_killed_copy_leaves_its_lock_and_the_next_start_takes_the_folder(self):
        env = fresh_profile()
        run_once(env)
        # Killed as a crash or the out-of-memory killer ends it: the program's process alone,
        # with no chance to let go of its lock.
        program, _, killed_mark = start(env)
        self.addCleanup(program.stop)
        # It found what the first run wrote.
        self.assertEqual(forgotten_since(killed_mark), [], "the first run's close lost it")
        os.kill(program.process.pid, signal.SIGKILL)
        self.assertEqual(program.wait(), -signal.SIGKILL)
        lock = os.path.join(env["XDG_DATA_HOME"], "tavimora", "QtWebEngine", "Default", "tavimora.lock")
        self.assertTrue(os.path.exists(lock), "the killed copy left no lock: nothing tested")
        # Its pages' processes go with it before the next start.
        wait_for(lambda: not subprocess.run(["pgrep", "-g", str(program.process.pid)],
                                            capture_output=True).stdout, 20, "the killed copy's processes gone")

        # The next copy knows the lock for a dead one's: it takes the folder and finds what the
        # first run wrote.
        again, wid, mark = start(env)
        self.addCleanup(again.stop)
        subprocess.run(["wmctrl", "-i", "-c", wid], check=True, timeout=20)
        self.assertEqual(again.wait(), 0)
        self.assertFalse(said(again, SECOND_COPY), again.errors())
        last_errors[:] = again.errors()
        self.assert_kept(mark)

    def test_a_second_signal_while_closing_ends_at_once(self):
        program, _, _ = start(fresh_profile())
        self.addCleanup(program.stop)
        # Both reach it before it can start closing: on a busy machine it may otherwise be done
        # closing before this test gets to send the second.
        os.kill(program.process.pid, signal.SIGSTOP)
        os.kill(program.process.pid, signal.SIGTERM)
        os.kill(program.process.pid, signal.SIGINT)
        os.kill(program.process.pid, signal.SIGCONT)
        self.assertIn(program.wait(5), (-signal.SIGTERM, -signal.SIGINT))


if __name__ == "__main__":
    main()
