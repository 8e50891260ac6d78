#!/usr/bin/env python3
"""A stand-in for logind on a private system bus, for the host integration tests.

Connects to the bus at the address given as the first argument, owns
org.freedesktop.login1 and announces sleep as logind does, with the
PrepareForSleep signal of org.freedesktop.login1.Manager on
/org/freedesktop/login1: a line "sleep" on standard input sends it with true,
"wake" with false. Prints "ready" once the name is owned, and "sent" after
each signal; the end of standard input ends it.
"""
import sys

import dbus
import dbus.bus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    manager = Manager(bus, PATH)
    loop = GLib.MainLoop()

    def on_input(*_):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        if line.strip() in ("sleep", "wake"):
            manager.PrepareForSleep(line.strip() == "sleep")
            bus.flush()
            print("sent", flush=True)
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_IN, on_input)
    print("ready", flush=True)
    loop.run()
    del manager, name


if __name__ == "__main__":
    main()
