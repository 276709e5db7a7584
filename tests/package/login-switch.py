#!/usr/bin/python3
"""Switches "Start Vocelle at login" on in a running Vocelle's settings, as a
user does: General in the sidebar, then the switch (over AT-SPI, with
xdotool's keyboard). Each TEXT given must be shown on the page first.

    login-switch.py PID [TEXT...]
"""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

PID = int(sys.argv[1])
EXPECTED = sys.argv[2:]
SWITCH = "Start Vocelle at login"


def app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        a = desktop.get_child_at_index(i)
        if a is not None and a.get_process_id() == PID:
            return a
    return None


def nodes(node, out):
    try:
        out.append(node)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                nodes(child, out)
    except Exception:  # the tree changes under us
        pass
    return out


def named(name, role=None):
    root = app()
    if root is None:
        return []
    return [n for n in nodes(root, []) if n.get_name() == name and (role is None or n.get_role() == role)]


def wait_for(name, role=None, seconds=30):
    for _ in range(seconds * 5):
        found = named(name, role)
        if found:
            return found[0]
        time.sleep(0.2)
    sys.exit("no %r came up" % name)


def act(node, name):
    for i in range(node.get_n_actions()):
        if node.get_action_name(i) == name:
            node.do_action(i)
            return True
    return False


if not act(wait_for("General", Atspi.Role.LIST_ITEM), "Press"):
    sys.exit("the General row cannot be pressed")
switch = wait_for(SWITCH, Atspi.Role.CHECK_BOX)
for text in EXPECTED:
    if not named(text):
        shown = sorted({n.get_name() for n in nodes(app(), []) if n.get_name()})
        sys.exit("General does not say %r; it says:\n  %s" % (text, "\n  ".join(shown)))
    print("General says: %s" % text)
# Below the page's fold: focused (which scrolls it into view) and switched
# with the space bar, as from the keyboard. (Its Toggle action sets the state
# without the switch saying it was toggled, and no click reaches it unseen.)
if not act(switch, "SetFocus"):
    sys.exit("the switch cannot take the focus")
time.sleep(0.5)
subprocess.run(["xdotool", "key", "space"], check=True)
for _ in range(25):
    if switch.get_state_set().contains(Atspi.StateType.CHECKED):
        break
    time.sleep(0.2)
else:
    sys.exit("the switch did not come on")
