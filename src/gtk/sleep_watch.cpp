/*
 * Turns a D-Bus signal into calls of on_change_. The constructor only starts an asynchronous
 * request for the bus; on_bus completes it later from the main loop, keeps the connection and
 * subscribes, so sleep that comes before that goes unannounced.
 */
#include "gtk/sleep_watch.h"

namespace qingchuan::gtk {

SleepWatch::SleepWatch(std::function<void(bool)> on_change) : on_change_(std::move(on_change)) {
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_.get(), on_bus, this);
}

SleepWatch::~SleepWatch() {
  // A request still pending holds a pointer to this object. Cancelling makes its finish call fail,
  // and on_bus then returns before it touches that pointer.
  g_cancellable_cancel(cancellable_.get());
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void SleepWatch::on_bus(GObject*, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (!bus) {
    // Cancelled means this watch is gone already.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      g_message("no system bus (%s); sleep is noticed by the wall clock only", error->message);
    }
    return;
  }
  auto* self = static_cast<SleepWatch*>(data);
  self->bus_ = GObjectPtr<GDBusConnection>::adopt(bus);
  self->subscription_ = g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer watch) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
        // A gboolean, not a bool: g_variant_get writes a whole int for "b".
        gboolean sleeping = FALSE;
        g_variant_get(parameters, "(b)", &sleeping);
        static_cast<SleepWatch*>(watch)->on_change_(sleeping);
      },
      self, nullptr);
  g_message("watching the system bus for sleep");
}

}  // namespace qingchuan::gtk
