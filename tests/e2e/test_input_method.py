#!/usr/bin/env python3
"""Chinese typed through an input method reaches a page: pinyin typed through fcitx5 and through
ibus, each with its pinyin engine, on the test's own desktop and session bus, arrives in a field of
the page in the tab in front as Chinese. The last case types with no input method module: the
letters arrive as they are, which shows the test would see an input method that cannot reach the
program."""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
from urllib.parse import parse_qs

from desktop import (CAPTION, PATIENCE, Program, click, find_window, hosts_mapped_to, main, move_pointer,
                     outer_geometry, start_page_server, wait_for, xdotool)
from test_wayland import Compositor, caption_line

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None

FCITX5_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""


def compositor_window():
    """weston's window on the X server (its title is not one xdotool finds)."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=20).stdout
    found = re.search(r"^\s*(0x[0-9a-f]+) \"Weston Compositor", tree, re.MULTILINE)
    return found.group(1) if found else None


class InputMethodTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="input.", dir=os.environ["TAVIMORA_TEST_DIR"])
        self.log = os.path.join(self.top, "server.log")
        port = start_page_server(self, self.log, front="input.html")
        # The input method's own settings, apart from the program's (which stays empty).
        self.im_config = os.path.join(self.top, "im-config")
        os.makedirs(self.im_config)
        self.env = dict(hosts_mapped_to(port), **{
            "XDG_CONFIG_HOME": os.path.join(self.top, "config"),
            "XDG_DATA_HOME": os.path.join(self.top, "data"), "XDG_CACHE_HOME": os.path.join(self.top, "cache"),
        })
        os.makedirs(self.env["XDG_CONFIG_HOME"])
        self.bus = self.start_session_bus()

    def start_session_bus(self):
        # What the bus starts by itself keeps its settings with the input methods'.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=self.im_env(bus=False))
        self.addCleanup(self.stop, bus)
        address = bus.stdout.readline().strip()
        self.assertTrue(address, "the session bus did not start")
        return address

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def wait_for_name(self, name):
        """Waits until a service has its name on the test's bus (asking for it would start one)."""
        def owned():
            reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                                   env=self.im_env(), capture_output=True, text=True, timeout=20)
            return "boolean true" in reply.stdout
        wait_for(owned, PATIENCE, name + " on the session bus")

    def im_env(self, bus=True):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus) if bus else dict(os.environ)
        return dict(env, XDG_CONFIG_HOME=self.im_config,
                    XDG_DATA_HOME=os.path.join(self.top, "im-data"), XDG_CACHE_HOME=os.path.join(self.top, "im-cache"),
                    GSETTINGS_BACKEND="memory")

    def start_fcitx5(self):
        os.makedirs(os.path.join(self.im_config, "fcitx5"))
        with open(os.path.join(self.im_config, "fcitx5", "profile"), "w") as f:
            f.write(FCITX5_PROFILE)
        # Without its panel and its tray item, which this desktop does not need.
        daemon = subprocess.Popen(["fcitx5", "--disable=classicui,notificationitem,kimpanel"], env=self.im_env(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, daemon)
        self.wait_for_name("org.fcitx.Fcitx5")
        return {"QT_IM_MODULE": "fcitx", "DBUS_SESSION_BUS_ADDRESS": self.bus}, \
            lambda: subprocess.run(["fcitx5-remote", "-o"], env=self.im_env(), timeout=20)

    def start_ibus(self):
        env = self.im_env()
        daemon = subprocess.Popen(["ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--xim",
                                   "--replace"],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop, daemon)
        bus_dir = os.path.join(self.im_config, "ibus", "bus")
        address_file = wait_for(lambda: next((os.path.join(bus_dir, n) for n in os.listdir(bus_dir)), None)
                                if os.path.isdir(bus_dir) else None, PATIENCE, "ibus's address file")
        # Its pinyin engine, for the field that has the focus ("ibus engine NAME" says it failed
        # even when it switched; "ibus engine" tells).
        def switch_on():
            def current():
                subprocess.run(["ibus", "engine", "libpinyin"], env=env, capture_output=True, timeout=20)
                return subprocess.run(["ibus", "engine"], env=env, capture_output=True, text=True,
                                      timeout=20).stdout.strip() == "libpinyin"
            wait_for(current, PATIENCE, "ibus's pinyin engine")
        return {"QT_IM_MODULE": "ibus", "IBUS_ADDRESS_FILE": address_file, "DBUS_SESSION_BUS_ADDRESS": self.bus}, switch_on

    def typed(self):
        with open(self.log, encoding="utf-8") as f:
            values = [parse_qs(e["query"], keep_blank_values=True) for e in map(json.loads, f) if e["path"] == "/__result"]
        return [v["value"][0] for v in values if v.get("name") == ["typed"]]

    def focused(self):
        with open(self.log, encoding="utf-8") as f:
            return "name=focused" in f.read()

    def type_into_the_page(self, how, module=True, wayland=False):
        env, switch_on = {"fcitx5": self.start_fcitx5, "ibus": self.start_ibus}[how]()
        if not module:
            env["QT_IM_MODULE"] = None
        if wayland:
            compositor = Compositor("x11-backend.so")
            self.addCleanup(compositor.stop)
            env.update(compositor.client_environment())
        program = Program(PROGRAM, dict(self.env, **env))
        self.addCleanup(program.stop)
        if wayland:
            # The compositor's window has the keys; the program's window is wherever it put it.
            compositor_wid = wait_for(compositor_window, PATIENCE, "the compositor's window")
            wait_for(caption_line, PATIENCE, "the caption bar on the screen")

            def field():
                # Asked again on each try: the compositor's window must still have the keys (a
                # page's field takes the focus only in a focused window) and the program's window
                # may have moved since.
                xdotool("windowactivate", "--sync", compositor_wid)
                move_pointer(1900, 1060)
                at = caption_line()
                return (at[0] + 200, at[1] + 60) if at else None
        else:
            wid = wait_for(lambda: find_window(CAPTION), PATIENCE, "the main window")

            def field():
                xdotool("windowactivate", "--sync", wid)
                x, y, _, _ = outer_geometry(wid)
                return x + 200, y + 90
        # Into the field of the page in tab 1 (below the caption bar and the tabs).
        def click_the_field():
            at = field()
            if at:
                click(at)
            return self.focused()
        wait_for(click_the_field, PATIENCE, "the field focused")
        switch_on()
        time.sleep(0.5)
        xdotool("type", "--delay", "120", "nihao")
        xdotool("key", "space")
        return program

    def check(self, expected, how, **where):
        self.type_into_the_page(how, **where)
        wait_for(lambda: expected in self.typed(), PATIENCE,
                 "%r in the page's field (it got %r)" % (expected, self.typed()[-3:]))

    # What the page's field must hold, typed through which input method, and how it reaches the
    # program.
    def test_fcitx5(self):
        self.check("你好", "fcitx5")

    def test_ibus(self):
        self.check("你好", "ibus")

    def test_fcitx5_under_wayland(self):
        self.check("你好", "fcitx5", wayland=True)

    def test_an_input_method_that_cannot_reach_the_program_gives_letters(self):
        self.check("nihao ", "fcitx5", module=False)


if __name__ == "__main__":
    main()
