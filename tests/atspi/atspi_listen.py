#!/usr/bin/python3
"""Prints the text events one running program sends over AT-SPI.

Usage: atspi_listen.py PID SECONDS

Listens on the AT-SPI registry for SECONDS for object:text-changed and
object:text-caret-moved events from the program with process id PID, as a screen reader listens for them,
and prints one JSON object a line for each: the event's type, the role and
name of its source and the text it carries. Prints "ready" on a line of its
own once it listens.
"""

import json
import sys

import pyatspi
from gi.repository import GLib


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2])

    def on_event(event):
        try:
            if event.host_application.get_process_id() != pid:
                return
            role = event.source.getRoleName()
            name = event.source.name or ""
        except Exception:
            role, name = "", ""
        sys.stdout.write(
            json.dumps(
                {"type": event.type, "role": role, "name": name, "text": str(event.any_data)},
                ensure_ascii=False,
            )
            + "\n"
        )
        sys.stdout.flush()

    pyatspi.Registry.registerEventListener(on_event, "object:text-changed", "object:text-caret-moved")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: (sys.stdout.write("ready\n"), sys.stdout.flush(), False)[2])
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
