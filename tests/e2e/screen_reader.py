#!/usr/bin/python3
"""The real program as a screen reader sees it over AT-SPI.

Run inside a private session bus (dbus-run-session), which starts the AT-SPI
bus and registry on demand. Starts its own Xvfb and the program in a scratch
folder of three files, then, through pyatspi only: finds the Delete button by
name, reads the file rows and their selected state, presses All through its
action and hears the list's selection change once, reads every row selected,
then presses Delete, hears the outcome announced and reads the empty list.
The accessible tree is dumped to the artifacts folder.

With a third argument, the library that slows the program's flushes, it
instead presses All while the last file of a Delete is flushed, and checks
that nothing comes of it and that the window reads busy meanwhile.

usage: screen_reader.py PROGRAM ARTIFACTS_DIR [SLOW_FLUSH_LIBRARY]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

FILES = {"a.txt": 1234, "b.txt": 12, "c.txt": 0}
# 5 January 1997, 14:07:08 UTC; the program runs with TZ=UTC and LC_ALL=C.
MODIFIED = 852473228
ROWS = [
    "a.txt, 1,234, 1/5/97, 2:07:08 pm",
    "b.txt, 12, 1/5/97, 2:07:08 pm",
    # An empty file draws no size.
    "c.txt, 1/5/97, 2:07:08 pm",
]

# The file whose flush is slowed in the scenario of a press during the wipe.
LAST = "c.txt"

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(probe, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value or time.monotonic() > deadline:
            check(bool(value), what)
            return value
        time.sleep(0.1)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        byte = os.read(read_end, 1)
        if not byte:
            sys.exit("Xvfb did not start")
        number += byte
    os.close(read_end)
    return server, ":" + number.decode().strip()


def states(accessible):
    return sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates())


def actions(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)]


def value(accessible):
    try:
        gauge = accessible.queryValue()
    except NotImplementedError:
        return ""
    return " value=%g min=%g max=%g" % (gauge.currentValue, gauge.minimumValue, gauge.maximumValue)


def dump(accessible, out, depth=0):
    out.write("%s%s '%s' [%s]%s%s\n" % (
        "  " * depth, accessible.getRoleName(), accessible.name, " ".join(states(accessible)), value(accessible),
        "".join(" action %s%s" % (name, " (%s)" % key if key else "") for name, key in actions(accessible))))
    for child in accessible:
        if child is not None:
            dump(child, out, depth + 1)


def find(root, role, name):
    return pyatspi.findDescendant(root, lambda x: x.getRoleName() == role and x.name == name)


def press(accessible):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            return action.doAction(i)
    return False


def rows(files):
    return [(row.name, row.getState().contains(pyatspi.STATE_SELECTED)) for row in files]


def spoken(accessible):
    """What a screen reader says of an object: a notification by the labels
    in it, as Orca reads one that shows, else its name."""
    if accessible.getRoleName() == "notification":
        return " ".join(child.name for child in accessible if child is not None and child.getRoleName() == "label")
    return accessible.name


def heard(kinds, during, enough):
    """The events of the given kinds, as (kind, role, what is spoken of it,
    detail1), heard while `during` ran and after it, until `enough` of them
    or 5 seconds."""
    events = []

    def listener(event):
        events.append((event.type, event.source.getRoleName(), spoken(event.source), event.detail1))

    for kind in kinds:
        pyatspi.Registry.registerEventListener(listener, kind)
    during()
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and not enough(events):
        context.iteration(False)
        time.sleep(0.02)
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(listener, kind)
    return events


def hear_select_and_delete(application, folder, artifacts):
    window = wait_for(lambda: find(application, "frame", "Vivivodod"), "its main window is a frame 'Vivivodod'")
    delete = wait_for(lambda: find(application, "push button", "Delete"), "the Delete button is found by name")
    files = find(application, "list", "Files")
    if not (window and delete and files):
        return
    check(actions(delete)[:1] == [("Press", "Alt+D")], "Delete is pressed by its action or Alt+D: %s" % actions(delete))
    with open(os.path.join(artifacts, "at-spi-tree.txt"), "w") as out:
        dump(application, out)

    check(rows(files) == [(name, False) for name in ROWS], "the rows read as drawn, none selected: %s" % rows(files))
    folders = find(application, "list", "Folders")
    current = [row.name for row in folders if "selected" in states(row)] if folders else []
    check(current == [os.path.basename(folder)], "the folder list marks the open folder: %s" % current)
    gauge = find(application, "progress bar", "Progress")
    check(gauge is not None and value(gauge) == " value=0 min=0 max=100", "the gauge reads its value and range")
    every = find(application, "push button", "All")
    events = heard(["object:selection-changed", "object:state-changed:selected"], lambda: press(every),
                   lambda events: ("object:selection-changed", "list", "Files", 0) in events)
    # One change of the whole selection, told for the list, never row by
    # row. Qt's bridge passes it on as selection-changed from Qt 6.5 on;
    # Qt 6.4's drops it, and the rows' states are read instead.
    check([event for event in events if event[1] == "list item"] == [] and
          events.count(("object:selection-changed", "list", "Files", 0)) <= 1,
          "pressing All is heard as one change of the list's selection at most: %s" % events)
    wait_for(lambda: all(selected for _, selected in rows(files)), "every row then reads selected")
    print("rows: %s" % rows(files), flush=True)

    # While the wipe holds the program, the window is disabled and the
    # gauge moves; both are announced, then the window is enabled again and
    # the outcome is announced as a notification that shows.
    announced = ("object:state-changed:showing", "notification", "3 files were wiped.", 1)
    events = heard(["object:state-changed:enabled", "object:property-change:accessible-value",
                    "object:state-changed:showing", "object:state-changed:busy"],
                   lambda: press(delete),
                   lambda events: ("object:state-changed:enabled", "push button", "Delete", 1) in events and
                   announced in events)
    print("heard during Delete: %s" % sorted(set(events)), flush=True)
    for event, what in [(("object:state-changed:enabled", "push button", "Delete", 0), "Delete disabled"),
                        (("object:state-changed:enabled", "frame", "Vivivodod", 0), "the window disabled"),
                        (("object:property-change:accessible-value", "progress bar", "Progress", 0),
                         "the gauge's value changes"),
                        (("object:state-changed:enabled", "push button", "Delete", 1), "Delete enabled again"),
                        (announced, "the outcome announced: '%s'" % announced[2])]:
        check(event in events, "heard during Delete: " + what)
    # Qt 6.4's bridge passes on no change of the busy state (only checked,
    # active, enabled and focused); where one comes, it is the window's, set
    # and then cleared. The state itself is read during a slow wipe.
    busy = [event for event in events if event[0] == "object:state-changed:busy"]
    print("the bridge passed on the busy changes: %s" % busy, flush=True)
    check(busy in ([], [("object:state-changed:busy", "frame", "Vivivodod", 1),
                        ("object:state-changed:busy", "frame", "Vivivodod", 0)]),
          "a busy change heard is the window's, set and then cleared")
    wait_for(lambda: files.childCount == 0, "after Delete the list reads empty")
    wait_for(lambda: not os.listdir(folder), "and the files are gone from the disk")

    press(find(application, "push button", "About"))
    about = wait_for(lambda: find(application, "dialog", "About"), "About opens a dialog 'About'")
    if about:
        with open(os.path.join(artifacts, "at-spi-tree.txt"), "a") as out:
            dump(about, out, 1)
        for role, name in [("image", "Vivivodod"), ("label", "Vivivodod"), ("label", "Version 1.00"),
                           ("label", "FreeWare")]:
            check(find(about, role, name) is not None, "the About box shows %s '%s'" % (role, name))
        ok = find(about, "push button", "OK")
        check(ok is not None and "is default" in states(ok), "its OK button is the default one")


def press_all_during_the_last_flush(application, folder):
    """With a.txt and c.txt selected, Delete is pressed, and All while the
    last file is flushed: All offers no action then and the press fails, and
    once the wipe has ended no row has become selected. Meanwhile the window
    reads busy, and not once the wipe has ended."""
    window = wait_for(lambda: find(application, "frame", "Vivivodod"), "its main window is a frame 'Vivivodod'")
    delete = wait_for(lambda: find(application, "push button", "Delete"), "the Delete button is found by name")
    every = find(application, "push button", "All")
    files = find(application, "list", "Files")
    if not (window and delete and every and files):
        return
    check("busy" not in states(window), "the window reads not busy before Delete: %s" % states(window))
    check(rows(files) == [(ROWS[0], True), (ROWS[1], False), (ROWS[2], True)],
          "the files named on the command line read selected: %s" % rows(files))
    check(press(delete), "Delete is pressed")
    last = os.path.join(folder, LAST)
    # a.txt is deleted once flushed; right after, c.txt's flush begins.
    wait_for(lambda: not os.path.exists(os.path.join(folder, "a.txt")), "the first file is wiped")
    offered = actions(every)
    pressed = press(every)
    during = states(window)
    check(os.path.exists(last), "All was pressed during the last file's flush")
    check(offered == [], "All offers no action during the wipe: %s" % offered)
    check(not pressed, "pressing All during the wipe fails")
    check("busy" in during, "the window reads busy during the wipe: %s" % during)
    wait_for(lambda: not os.path.exists(last), "the wipe ends")
    wait_for(lambda: "enabled" in states(delete), "Delete is enabled again")
    wait_for(lambda: "busy" not in states(window), "the window no longer reads busy")
    # The outcome's announcement stays in the window's tree, to be read again.
    wait_for(lambda: [spoken(child) for child in window if child is not None and
                      child.getRoleName() == "notification"] == ["2 files were wiped."],
             "the window holds the outcome's announcement: '2 files were wiped.'")
    # A press kept back would be carried out about now.
    time.sleep(1)
    check(rows(files) == [(ROWS[1], False)], "no row became selected after the wipe: %s" % rows(files))
    # The same press, now that the window is idle, is carried out.
    check([name for name, _ in actions(every)][:1] == ["Press"], "All offers Press again: %s" % actions(every))
    check(press(every), "pressing All after the wipe succeeds")
    wait_for(lambda: rows(files) == [(ROWS[1], True)], "and selects the row left")


def main():
    program, artifacts = os.path.abspath(sys.argv[1]), sys.argv[2]
    slow_flush = sys.argv[3] if len(sys.argv) > 3 else None
    os.makedirs(artifacts, exist_ok=True)
    folder = tempfile.mkdtemp(prefix="vivivodod-at-spi-")
    for name, size in FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"a" * size)
        os.utime(os.path.join(folder, name), (MODIFIED, MODIFIED))
    server, display = start_xvfb()
    environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C", TZ="UTC")
    arguments = [program]
    if slow_flush:
        # The last file's flush takes seconds, as on a slow USB stick; a
        # program built with AddressSanitizer wants its runtime loaded first.
        sanitizer = os.environ.get("ASAN_OPTIONS")
        environment.update(LD_PRELOAD=slow_flush, VIVIVODOD_TEST_FLUSH_FILE=LAST, VIVIVODOD_TEST_FLUSH_DELAY_MS="3000",
                           ASAN_OPTIONS=(sanitizer + ":" if sanitizer else "") + "verify_asan_link_order=0")
        arguments += ["a.txt", LAST]
    app = None
    try:
        app = subprocess.Popen(arguments, cwd=folder, env=environment)
        desktop = pyatspi.Registry.getDesktop(0)
        application = wait_for(
            lambda: next((a for a in desktop if a is not None and a.name == "vivivodod"), None),
            "the program appears on the AT-SPI bus")
        if not application:
            return 1
        if slow_flush:
            press_all_during_the_last_flush(application, folder)
        else:
            hear_select_and_delete(application, folder, artifacts)
    finally:
        if app:
            app.terminate()
            app.wait(10)
        server.terminate()
        server.wait(10)
        shutil.rmtree(folder, ignore_errors=True)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
