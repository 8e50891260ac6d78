#!/usr/bin/env python3
"""A stand-in desktop notification service for the host integration tests.

Owns org.freedesktop.Notifications on the (private) session bus, announces
body markup as most servers do (so the body it records is markup), and appends
each Notify call to a JSON-lines file (its id, texts, urgency, the resident
hint, the sound asked for, the buttons as [action, label] pairs and the expiry
timeout), with the wall-clock time of its arrival in milliseconds ("at"), so a
test can tell how late a reminder came. Prints "ready" once the name is owned.

A line "invoke ID ACTION" on standard input presses a button (ActionInvoked)
as a user would; the end of standard input ends the service.
"""
import json
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, log_path):
        super().__init__(bus, PATH)
        self.log_path = log_path
        self.next_id = 1

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup", "actions"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "qingchuan-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout):
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"id": self.next_id, "app": str(app_name), "summary": str(summary), "body": str(body),
                                 "urgency": int(hints["urgency"]) if "urgency" in hints else None,
                                 "resident": bool(hints.get("resident", False)),
                                 "sound": str(hints["sound-name"]) if "sound-name" in hints else None,
                                 "actions": [[str(actions[i]), str(actions[i + 1])] for i in range(0, len(actions) - 1, 2)],
                                 "timeout": int(timeout),
                                 "at": int(time.time() * 1000)},
                                 ensure_ascii=False) + "\n")
        self.next_id += 1
        return dbus.UInt32(self.next_id - 1)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass


def on_input(service, loop):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    words = line.split()
    if len(words) == 3 and words[0] == "invoke":
        service.ActionInvoked(dbus.UInt32(int(words[1])), words[2])
    return True


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    service = Notifications(bus, sys.argv[1])
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin, GLib.IO_HUP | GLib.IO_IN, lambda *_: on_input(service, loop))
    loop.run()
    del service, name


if __name__ == "__main__":
    main()
