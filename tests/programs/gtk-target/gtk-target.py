#!/usr/bin/python3
# A GTK window the tests dictate into, in GTK 3 or GTK 4. Prints
# "ready <window id>" (1 on Wayland) once the focused widget is on screen and
# "text <json string>" after every change of its text.
#
#   gtk-target.py --gtk 3|4 [--widget entry|textview|button|canvas] [--text TEXT]
#                 [--select FROM TO] [--caret AT] [--busy-on-key MS]
#                 [--drop-keys] [--launch-on-key ENTRY] [--send-button]
#                 [--rewrite] [--return-sends]
#
# --busy-on-key: the first press of Ctrl keeps the window busy for MS
# milliseconds (GTK 3), as a program doing slow work on the main thread.
# Prints "busy" as it begins.
# --drop-keys: the window swallows every key (GTK 3): typed text never
# reaches the field, which still takes text and tells what it holds.
# --launch-on-key: the first key pressed in the window starts the program of
# the launcher entry ENTRY (a .desktop file) as the desktop's app grid does
# (GTK 3): where the entry asks for startup notification, with the startup
# id, on Wayland the activation token, the compositor grants for that key
# press. Prints "launched yes|no".
# --send-button: a Send button after the field (GTK 3), next in the focus
# order; pressed, it prints "sent <json string>" of the field's text and
# empties the field.
# --return-sends: with --send-button, Return in the field presses Send, as in
# a chat (Shift+Return adds a line).
# --rewrite: the field writes what it is given its own way, as a word
# processor's autocorrect (GTK 3): ' as ’, " - " as " – ".
# --widget canvas: a drawing area with the keyboard focus, as a program that
# draws its own content has: no text, no button, no paste.
import argparse
import json
import sys
import time

import gi

parser = argparse.ArgumentParser()
parser.add_argument("--gtk", choices=["3", "4"], default="3")
parser.add_argument("--widget", choices=["entry", "textview", "button", "canvas"], default="entry")
parser.add_argument("--text", default="")
parser.add_argument("--select", nargs=2, type=int)
parser.add_argument("--caret", type=int)
parser.add_argument("--busy-on-key", type=int, default=0)
parser.add_argument("--drop-keys", action="store_true")
parser.add_argument("--launch-on-key")
parser.add_argument("--send-button", action="store_true")
parser.add_argument("--rewrite", action="store_true")
parser.add_argument("--return-sends", action="store_true")
args = parser.parse_args()

gi.require_version("Gtk", args.gtk + ".0")
gi.require_version("Gdk", args.gtk + ".0")
gi.require_version("GdkX11", args.gtk + ".0")
from gi.repository import Gdk, Gio, GLib, GdkX11, Gtk  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def report(text):
    say("text " + json.dumps([text], ensure_ascii=False))


if args.gtk == "4":
    Gtk.init()
else:
    Gtk.init(sys.argv[:1])

window = Gtk.Window(title="GTK target")
window.set_default_size(420, 160)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)

if args.widget == "entry":
    widget = Gtk.Entry()
    widget.set_text(args.text)
    widget.connect("changed", lambda e: report(e.get_text()))
elif args.widget == "textview":
    widget = Gtk.TextView()
    buffer = widget.get_buffer()
    buffer.set_text(args.text)
    buffer.connect("changed", lambda b: report(b.get_text(b.get_start_iter(), b.get_end_iter(), False)))
elif args.widget == "canvas":
    widget = Gtk.DrawingArea()
    widget.set_can_focus(True) if args.gtk == "3" else widget.set_focusable(True)
else:
    # A dialog's button: takes the keyboard focus, takes no text.
    widget = Gtk.Button(label="OK")
    # A press of it shows as text, so a test sees keys that pressed it.
    widget.connect("clicked", lambda b: report("clicked"))
    widget.set_can_focus(True) if args.gtk == "3" else widget.set_focusable(True)
    box.append(Gtk.Label(label="Nothing to type into")) if args.gtk == "4" else \
        box.pack_start(Gtk.Label(label="Nothing to type into"), False, False, 0)



def field_text():
    if args.widget == "entry":
        return widget.get_text()
    buffer = widget.get_buffer()
    return buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), False)


def set_field_text(text, caret):
    if args.widget == "entry":
        widget.set_text(text)
        widget.set_position(caret)
    else:
        buffer = widget.get_buffer()
        buffer.set_text(text)
        buffer.place_cursor(buffer.get_iter_at_offset(caret))


if args.rewrite and args.widget in ("entry", "textview"):
    def rewrite():
        text = field_text()
        mended = text.replace("'", "\u2019").replace(" - ", " \u2013 ")
        if mended != text:
            # The same length: the caret keeps its place.
            if args.widget == "entry":
                caret = widget.get_position()
            else:
                buffer = widget.get_buffer()
                caret = buffer.get_iter_at_mark(buffer.get_insert()).get_offset()
            set_field_text(mended, caret)
        return False

    changed = widget if args.widget == "entry" else widget.get_buffer()
    changed.connect("changed", lambda *a: GLib.idle_add(rewrite))

if args.gtk == "4":
    widget.set_vexpand(True)
    box.append(widget)
    window.set_child(box)
    window.connect("close-request", lambda w: sys.exit(0))
else:
    box.pack_start(widget, True, True, 0)
    if args.send_button:
        send = Gtk.Button(label="Send")

        def sent(b):
            say("sent " + json.dumps([field_text()], ensure_ascii=False))
            set_field_text("", 0)

        send.connect("clicked", sent)
        box.pack_start(send, False, False, 0)
        if args.return_sends:
            def return_sends(w, event):
                plain = not (event.state & Gdk.ModifierType.SHIFT_MASK)
                if event.keyval in (Gdk.KEY_Return, Gdk.KEY_KP_Enter) and plain:
                    send.clicked()
                    return True
                return False

            widget.connect("key-press-event", return_sends)
    window.add(box)
    window.connect("destroy", lambda w: sys.exit(0))
    if args.busy_on_key:
        busy = {"done": False}

        def stall(w, event):
            ctrl = event.keyval in (Gdk.KEY_Control_L, Gdk.KEY_Control_R)
            if ctrl and not busy["done"]:
                busy["done"] = True
                say("busy")
                time.sleep(args.busy_on_key / 1000.0)
            return False

        window.connect("key-press-event", stall)
    if args.drop_keys:
        window.connect("key-press-event", lambda w, event: True)
    if args.launch_on_key:
        launched = {"done": False}

        def launch(w, event):
            if not launched["done"]:
                launched["done"] = True
                info = Gio.DesktopAppInfo.new_from_filename(args.launch_on_key)
                context = Gdk.Display.get_default().get_app_launch_context()
                say("launched %s" % ("yes" if info.launch([], context) else "no"))
            return False

        window.connect("key-press-event", launch)


def place_caret():
    if args.widget == "entry":
        if args.select:
            widget.select_region(*args.select)
        elif args.caret is not None:
            widget.set_position(args.caret)
    elif args.widget == "textview":
        buffer = widget.get_buffer()
        if args.select:
            buffer.select_range(buffer.get_iter_at_offset(args.select[0]),
                                buffer.get_iter_at_offset(args.select[1]))
        elif args.caret is not None:
            buffer.place_cursor(buffer.get_iter_at_offset(args.caret))


def announce():
    widget.grab_focus()
    place_caret()
    surface = window.get_surface() if args.gtk == "4" else window.get_window()
    # A Wayland window has no id another client could use: 1 stands for it.
    xid = surface.get_xid() if hasattr(surface, "get_xid") else 1
    say("ready %d" % xid)
    return False


if args.gtk == "4":
    window.present()
else:
    window.show_all()
# Give the accessibility bridge a moment to register before announcing.
GLib.timeout_add(400, announce)

if args.gtk == "4":
    loop = GLib.MainLoop()
    loop.run()
else:
    Gtk.main()
