#include "gtk/bus_registration.h"

#include <cstdio>
#include <initializer_list>

namespace qingchuan::gtk {

namespace {

constexpr int kAttempts = 20;
constexpr gulong kPauseMicroseconds = 50000;

// The errors of a registration whose name owner is leaving the bus: it left
// in the middle, or it has already taken its actions down and still owns the
// name for the moment before it ends.
bool owner_leaving(const GError* error) {
  for (const GDBusError code :
       {G_DBUS_ERROR_NO_REPLY, G_DBUS_ERROR_SERVICE_UNKNOWN, G_DBUS_ERROR_NAME_HAS_NO_OWNER,
        G_DBUS_ERROR_UNKNOWN_METHOD, G_DBUS_ERROR_UNKNOWN_OBJECT, G_DBUS_ERROR_UNKNOWN_INTERFACE}) {
    if (g_error_matches(error, G_DBUS_ERROR, code)) return true;
  }
  return false;
}

}  // namespace

bool register_on_bus(GApplication* app, GError** error) {
  for (int attempt = 1;; ++attempt) {
    GError* failure = nullptr;
    if (g_application_register(app, nullptr, &failure)) return true;
    if (attempt == kAttempts || !owner_leaving(failure)) {
      g_propagate_error(error, failure);
      return false;
    }
    g_message("the running instance is leaving the session bus (%s); asking again", failure->message);
    g_error_free(failure);
    g_usleep(kPauseMicroseconds);
  }
}

bool register_on_bus_or_report(GApplication* app) {
  g_autoptr(GError) error = nullptr;
  if (register_on_bus(app, &error)) return true;
  std::fprintf(stderr, "Failed to register: %s\n", error->message);
  return false;
}

}  // namespace qingchuan::gtk
