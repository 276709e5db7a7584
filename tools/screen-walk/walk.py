#!/usr/bin/python3
"""Walks every screen of a running Vocelle the way a user does: chooses it in
the sidebar, opens and closes each drop-down, tabs through its controls,
scrolls it, then leaves for the next one. Exits non-zero when the
application ends on the way.

    walk.py PID [ROUNDS]
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

PID = int(sys.argv[1])
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 2
SCREENS = ["Home", "History", "Stats", "Dictionary", "Snippets", "Training",
           "General", "Cleanup", "Dictating", "Appearance", "Privacy & data", "About"]


def alive():
    try:
        with open("/proc/%d/stat" % PID) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        if a is not None and a.get_process_id() == PID:
            return a
    return None


def walk(node, out):
    try:
        states = node.get_state_set()
        if node.get_role() != Atspi.Role.APPLICATION and not states.contains(Atspi.StateType.SHOWING):
            return out
        out.append(node)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                walk(child, out)
    except Exception:  # the tree changes under us
        pass
    return out


def shown(role, name=None):
    root = app()
    if root is None:
        return []
    return [n for n in walk(root, []) if n.get_role() == role and (name is None or n.get_name() == name)]


def click(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    if e.width <= 0 or e.height <= 0:
        return False
    subprocess.run(["xdotool", "mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2), "click", "1"])
    return True


def key(*names):
    subprocess.run(["xdotool", "key", *names])


def choose(screen):
    rows = shown(Atspi.Role.LIST_ITEM, screen)
    if not rows:
        return False
    click(rows[0])
    time.sleep(0.6)
    return True


for _ in range(120):
    if app() is not None and shown(Atspi.Role.LIST_ITEM, "Home"):
        break
    time.sleep(0.5)
else:
    sys.exit("the application never showed its sidebar")

for round in range(ROUNDS):
    for screen in SCREENS:
        if not choose(screen):
            print("no row for", screen, flush=True)
            continue
        for box in shown(Atspi.Role.COMBO_BOX):
            if click(box):
                time.sleep(0.3)
                key("Down" if round % 2 else "Escape")
                key("Escape")
                time.sleep(0.2)
        key(*(["Tab"] * 8))
        key("Page_Down", "Page_Up")
        time.sleep(0.3)
        print("walked", screen, flush=True)
        if not alive():
            sys.exit("the application ended on %s" % screen)
print("every screen walked", ROUNDS, "times")
