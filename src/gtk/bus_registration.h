// The app's one instance per session: the first start owns the app's name on
// the session bus, and later starts hand their command line to it.
//
// A start that comes while the running instance is ending finds the name
// still owned and asks its owner for its actions, which it no longer has:
// the owner has taken them down, leaves the bus without replying, or is gone
// before the question arrives. GLib then fails the registration and the
// start would end with nothing shown. Such a start asks again, a few times,
// and finds the name free.
#pragma once

#include <gio/gio.h>

namespace qingchuan::gtk {

/// Registers `app` on the session bus, as g_application_register() does,
/// again while the instance that owns the name is leaving. False, with
/// `error` set, when it cannot.
bool register_on_bus(GApplication* app, GError** error);

/// register_on_bus() for a start: on failure it says why on standard error,
/// and the start ends.
bool register_on_bus_or_report(GApplication* app);

}  // namespace qingchuan::gtk
