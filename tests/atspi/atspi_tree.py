#!/usr/bin/python3
"""Prints what a screen reader reads of one running program over AT-SPI.

Usage: atspi_tree.py PID [SECONDS]

Finds the program with process id PID among the applications the AT-SPI
registry knows (waiting up to SECONDS for it to appear), walks its tree from
the application down by each object's children, as a screen reader does, and
prints one JSON object a line for every object that is shown: its path (the
child indexes from the application), depth, role name, name, description,
states, its value and its text when it has them, and its place on the
screen. Objects that
are not shown (and what lies under them) are left out, as a screen reader
leaves them out. Exits 2 when the program never appears.
"""

import json
import sys
import time

import pyatspi

STATES = {
    "checked": pyatspi.STATE_CHECKED,
    "selected": pyatspi.STATE_SELECTED,
    "focusable": pyatspi.STATE_FOCUSABLE,
    "focused": pyatspi.STATE_FOCUSED,
    "enabled": pyatspi.STATE_ENABLED,
    "sensitive": pyatspi.STATE_SENSITIVE,
    "checkable": pyatspi.STATE_CHECKABLE,
    "editable": pyatspi.STATE_EDITABLE,
    "expandable": pyatspi.STATE_EXPANDABLE,
    "modal": pyatspi.STATE_MODAL,
}


def find_app(pid, seconds):
    deadline = time.monotonic() + seconds
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def value_of(acc):
    try:
        value = acc.queryValue()
    except NotImplementedError:
        return None
    try:
        text = value.get_text() if hasattr(value, "get_text") else None
    except Exception:
        text = None
    return {"current": value.currentValue, "text": text}


def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    try:
        return text.getText(0, -1)
    except Exception:
        return None


def extents_of(acc):
    try:
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        return None
    return [box.x, box.y, box.width, box.height]


def walk(acc, path, depth, out):
    if acc is None or depth > 200:
        return
    try:
        states = acc.getState()
    except Exception:
        return
    if depth > 1 and not states.contains(pyatspi.STATE_SHOWING):
        return
    out.write(
        json.dumps(
            {
                "path": path,
                "depth": depth,
                "role": acc.getRoleName(),
                "name": acc.name or "",
                "description": acc.description or "",
                "states": sorted(k for k, s in STATES.items() if states.contains(s)),
                "value": value_of(acc),
                "text": text_of(acc),
                "extents": extents_of(acc),
            },
            ensure_ascii=False,
        )
        + "\n"
    )
    for i in range(acc.childCount):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, path + [i], depth + 1, out)


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    app = find_app(pid, seconds)
    if app is None:
        sys.stderr.write("no application with process id %d on the AT-SPI bus\n" % pid)
        return 2
    walk(app, [], 0, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
