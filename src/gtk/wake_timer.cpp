/*
 * Calls on_wake_ from two sources on the GLib main loop: a timerfd watched through on_ready, and a
 * file monitor on /etc/localtime. When the timerfd cannot be created, fd_ stays negative, neither
 * source is set up, and arm and disarm do nothing.
 */
#include "gtk/wake_timer.h"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace qingchuan::gtk {

WakeTimer::WakeTimer(std::function<void()> on_wake) : on_wake_(std::move(on_wake)) {
  fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) {
    g_warning("no wall-clock timer (%s); reminders are not delivered without a window", std::strerror(errno));
    return;
  }
  source_ = g_unix_fd_add(fd_, G_IO_IN, on_ready, this);
  g_autoptr(GFile) localtime = g_file_new_for_path("/etc/localtime");
  zone_ = GObjectPtr<GFileMonitor>::adopt(g_file_monitor_file(localtime, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
  if (zone_) {
    zone_changed_ = connect(
        zone_.get(), "changed",
        +[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer self) {
          static_cast<WakeTimer*>(self)->on_wake_();
        },
        this);
  }
}

WakeTimer::~WakeTimer() {
  zone_changed_.disconnect();
  // The source goes before the descriptor it polls: a closed number can be reused for another
  // file, which GLib would then watch.
  if (source_) g_source_remove(source_);
  if (fd_ >= 0) close(fd_);
}

void WakeTimer::arm(std::time_t moment) {
  if (fd_ < 0) return;
  // The zeroed interval gives one expiry per arming. A moment of 0 or below becomes 1, because
  // timerfd takes an all-zero expiry as disarming.
  itimerspec when{};
  // A moment already past would disarm the timer; the next second fires at once.
  when.it_value.tv_sec = moment > 0 ? moment : 1;
  if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0) {
    g_warning("arming the wall-clock timer: %s", std::strerror(errno));
  }
}

void WakeTimer::disarm() {
  if (fd_ < 0) return;
  const itimerspec never{};
  timerfd_settime(fd_, 0, &never, nullptr);
}

gboolean WakeTimer::on_ready(int fd, GIOCondition, gpointer data) {
  auto* self = static_cast<WakeTimer*>(data);
  // The read clears the expiry; without it the descriptor would stay readable and the main loop
  // would call this without pause.
  std::uint64_t expirations = 0;
  // ECANCELED: the clock was set. EAGAIN: disarmed or re-armed meanwhile.
  if (read(fd, &expirations, sizeof expirations) < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
  self->on_wake_();
  return G_SOURCE_CONTINUE;
}

}  // namespace qingchuan::gtk
