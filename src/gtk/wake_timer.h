// One wake-up at a moment of the wall clock, kept right when the wall clock
// moves on its own: GLib's timeouts run on the monotonic clock, which stands
// still while the computer sleeps and ignores a clock that is set, so a
// reminder armed with one would come late after a suspend and at the old
// minute after a clock change.
//
// The wake-up is a CLOCK_REALTIME timerfd with an absolute expiry: after a
// suspend it fires at once when its moment has passed, and setting the clock
// cancels it, which wakes the owner to plan again. A change of time zone
// (/etc/localtime replaced) wakes the owner as well.
#pragma once

#include <gio/gio.h>

#include <ctime>
#include <functional>

#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

class WakeTimer {
 public:
  /// `on_wake` runs at the armed moment, and whenever the clock or the time
  /// zone changed; the owner then looks at the clock and arms again.
  explicit WakeTimer(std::function<void()> on_wake);
  ~WakeTimer();
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  /// Wakes at `moment` (seconds since the epoch), replacing any earlier arming.
  void arm(std::time_t moment);
  void disarm();

 private:
  static gboolean on_ready(int fd, GIOCondition, gpointer self);

  std::function<void()> on_wake_;
  int fd_ = -1;
  guint source_ = 0;
  GObjectPtr<GFileMonitor> zone_;
  SignalConnection zone_changed_;
};

}  // namespace qingchuan::gtk
