#!/usr/bin/env python3
"""The skin-drawn window frame, used with the mouse as a person would.

    test_frame.py PATH/TO/tavimora [--no-wm]

On X11 the frame moves and resizes the window by itself, with a window manager (which then
only keeps its place) or without one (--no-wm); maximising and minimising go through the window
manager. Under Wayland the compositor moves the window (test_wayland.py).
"""
import sys
import time
import unittest

from desktop import (CAPTION, PATIENCE, Program, applies, click, drag, find_window, main, outer_geometry, run,
                     wait_for, window_state, work_area, xdotool)


BORDER, CAPTION_HEIGHT = 4, 26
PROGRAM = sys.argv[1] if len(sys.argv) > 1 else None
WITH_WM = "--no-wm" not in sys.argv


def settled(wid):
    """The window's geometry once it stops changing."""
    last = None
    for _ in range(20):
        now = outer_geometry(wid)
        if now == last:
            return now
        last = now
        time.sleep(0.15)
    return last


class FrameTest(unittest.TestCase):
    def setUp(self):
        self.program = Program(PROGRAM)
        self.addCleanup(self.program.stop)
        self.wid = wait_for(lambda: find_window(CAPTION), PATIENCE, "the main window")
        self.geometry = settled(self.wid)

    def button(self, index, maximized=False):
        """Centre of a caption button, counted from the right: 0 close, 1 maximise, 2 minimise."""
        x, y, w, _ = outer_geometry(self.wid)
        border = 0 if maximized else BORDER
        return x + w - border - 3 - 13 - 28 * index, y + border + CAPTION_HEIGHT // 2

    def caption_point(self):
        x, y, w, _ = outer_geometry(self.wid)
        return x + w // 3, y + BORDER + 6

    def test_frame_carries_the_icon_and_the_client_area(self):
        x, y, w, h = self.geometry
        self.assertEqual((w, h), (910 + 2 * BORDER, 665 + 2 * BORDER + CAPTION_HEIGHT))
        if WITH_WM:
            self.assertIn("Icon (64 x 64)", run("xprop", "-id", self.wid, "_NET_WM_ICON"))
            self.assertEqual(run("xprop", "-id", self.wid, "_NET_WM_NAME").split("=", 1)[1].strip(),
                             '"%s"' % CAPTION)

    def test_dragging_the_caption_moves_the_window(self):
        # Slow and fast hands: the move starts once the pointer has travelled a little, a fast
        # hand having gone further by then.
        for step in (2, 10):
            with self.subTest(step=step):
                x, y, w, h = settled(self.wid)
                drag(self.caption_point(), (120, 70), step)

                # The grabbed spot stays under the pointer.
                def followed():
                    nx, ny, nw, nh = settled(self.wid)
                    return (nw, nh) == (w, h) and abs(x + 120 - nx) <= 2 and abs(y + 70 - ny) <= 2
                wait_for(followed, PATIENCE, "the window moved by 120,70 (it is at %s, was at %s)"
                         % (outer_geometry(self.wid), (x, y, w, h)))

    def test_dragging_edges_resizes_the_window(self):
        x, y, w, h = self.geometry
        drag((x + w - 2, y + h // 2), (120, 0))
        wait_for(lambda: settled(self.wid) == (x, y, w + 120, h), PATIENCE,
                 "the right edge dragged by 120 (now %s)" % (outer_geometry(self.wid),))
        drag((x + w + 120 - 2, y + h - 2), (-60, -40))
        wait_for(lambda: settled(self.wid) == (x, y, w + 60, h - 40), PATIENCE,
                 "the corner dragged by -60,-40 (now %s)" % (outer_geometry(self.wid),))
        drag((x + 1, y + 200), (-30, 0))
        wait_for(lambda: settled(self.wid) == (x - 30, y, w + 90, h - 40), PATIENCE,
                 "the left edge dragged by -30 (now %s)" % (outer_geometry(self.wid),))

    def test_close_button_ends_the_program(self):
        click(self.button(0))
        self.assertEqual(self.program.wait(), 0)

    @applies(WITH_WM)  # maximising and minimising need a window manager
    def test_double_click_on_the_caption_maximises_and_restores(self):
        click(self.caption_point(), repeat=2)
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in window_state(self.wid)[1], PATIENCE, "maximised")
        wait_for(lambda: settled(self.wid) == work_area(), PATIENCE,
                 "the work area %s (it is %s)" % (work_area(), outer_geometry(self.wid)))
        click(self.caption_point(), repeat=2)
        wait_for(lambda: not window_state(self.wid)[1] & {"_NET_WM_STATE_MAXIMIZED_HORZ"}, PATIENCE, "restored")
        wait_for(lambda: settled(self.wid) == self.geometry, PATIENCE, "the first geometry again")

    @applies(WITH_WM)  # maximising and minimising need a window manager
    def test_caption_buttons(self):
        click(self.button(1))
        wait_for(lambda: settled(self.wid) == work_area(), PATIENCE, "maximised to the work area")
        click(self.button(1, maximized=True))
        wait_for(lambda: settled(self.wid) == self.geometry, PATIENCE, "restored")
        click(self.button(2))
        wait_for(lambda: window_state(self.wid)[0] == "Iconic", PATIENCE, "minimised")
        self.assertIn(self.wid, run("xprop", "-root", "_NET_CLIENT_LIST").replace("0x", "0x00"))
        xdotool("windowactivate", self.wid)
        wait_for(lambda: window_state(self.wid)[0] == "Normal", PATIENCE, "shown again")


if __name__ == "__main__":
    main()
