// The computer going to sleep and waking up, as logind announces it on the
// system bus (PrepareForSleep on org.freedesktop.login1.Manager). Without a
// system bus or logind nothing is announced, and the wall-clock timer still
// catches up after a wake-up.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class SleepWatch {
 public:
  /// `on_change(true)` before the computer sleeps, `on_change(false)` after it woke.
  explicit SleepWatch(std::function<void(bool sleeping)> on_change);
  ~SleepWatch();
  SleepWatch(const SleepWatch&) = delete;
  SleepWatch& operator=(const SleepWatch&) = delete;

 private:
  static void on_bus(GObject*, GAsyncResult* result, gpointer self);

  std::function<void(bool)> on_change_;
  GObjectPtr<GCancellable> cancellable_ = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
};

}  // namespace qingchuan::gtk
