#include "gtk/bus_registration.h"

namespace qingchuan::gtk {

namespace {

constexpr int kAttempts = 20;
constexpr gulong kPauseMicroseconds = 50000;

// The errors of a registration whose name owner left the bus in the middle.
bool owner_left(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

}  // namespace

bool register_on_bus(GApplication* app, GError** error) {
  for (int attempt = 1;; ++attempt) {
    GError* failure = nullptr;
    if (g_application_register(app, nullptr, &failure)) return true;
    if (attempt == kAttempts || !owner_left(failure)) {
      g_propagate_error(error, failure);
      return false;
    }
    g_message("the running instance left the session bus while this start asked it (%s); asking again",
              failure->message);
    g_error_free(failure);
    g_usleep(kPauseMicroseconds);
  }
}

}  // namespace qingchuan::gtk
