// Reminders delivered by the host, at their minute, whether a window is open
// or not. The page owns the alarms and hands the host its list whenever it
// changes; the host keeps that copy in reminders.json in the profile and is
// the one part that delivers: each alarm's minute is announced once, by a
// desktop notification, with the page's beep when a page is on screen to
// play it and the notification server's alarm sound when not. It sleeps
// until the next due minute, and tells about reminders missed while the
// computer slept or the app was not running as soon as it wakes or starts.
// GLib only: the window part and the background part both run it.
//
// Page methods (qingchuanHost.invoke), answered through answer():
//   reminders.sync {alarms: [{time, content, enabled, repeat}], background, autostart}
//       -> {background, autostart}: the settings in force; autostart says
//          whether the login entry exists now.
//   reminders.takeDelivered -> [{time, content}]: the "once" alarms the host
//       announced (or reported missed) that the page still has on; handed
//       out once.
//   reminders.missedToday -> {date, alarms: [{time, content}]}
// Questions to the page (qingchuanHost.answer), answers unused:
//   reminders.fired {time, content, repeat, snoozed}: beep; a "once" alarm
//       is to be switched off (its retirement is in reminders.takeDelivered)
//   reminders.missed {date, alarms}: today's missed reminders, to mark
//   reminders.showToday: a notification's 打开 was pressed
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_info.h"
#include "core/bridge_protocol.h"
#include "core/options.h"
#include "core/reminder_state.h"
#include "gtk/sleep_watch.h"
#include "gtk/wake_timer.h"

namespace qingchuan::gtk {

class ReminderService {
 public:
  struct Hooks {
    /// Puts a question to the page on screen; false when none is on screen.
    std::function<bool(const std::string& name, const std::string& detail)> ask_page;
    /// Shows the window on the today tab, opening one when there is none.
    std::function<void()> open_today;
    /// Ends the app.
    std::function<void()> quit;
  };

  static constexpr std::array<std::string_view, 3> kPageMethods{"reminders.sync", "reminders.takeDelivered",
                                                                "reminders.missedToday"};

  /// Reads the state file in `profile` (a damaged one is ignored with a log
  /// line), reports what was missed since the app last checked and arms the
  /// next wake-up. `timing` is the user's, or a test's.
  ReminderService(const core::AppInfo& info, std::filesystem::path profile, core::ReminderTiming timing, Hooks hooks);
  ReminderService(const ReminderService&) = delete;
  ReminderService& operator=(const ReminderService&) = delete;

  /// Answers one of kPageMethods.
  core::BridgeReply answer(std::string_view method, std::string_view params);

  /// Whether closing the window should leave the app reminding.
  bool keeps_app_running() const;

  /// The first time the app goes on without a window, says so, with 退出.
  void explain_background_once();

 private:
  // The reminders' wall clock: the real one, unless a test moved it.
  std::time_t now_moment() const;
  core::LocalMinute now_minute() const;
  core::LocalDay today() const;

  core::BridgeReply sync(std::string_view params);
  void wake();
  void check();
  void deliver(const core::Alarm& alarm, bool snoozed);
  void report_missed(const std::vector<core::Alarm>& missed);
  void plan();
  void save();
  bool update_autostart();
  void on_sleep(bool sleeping);
  std::string missed_today_json() const;

  const core::AppInfo& info_;
  std::filesystem::path state_file_;
  std::filesystem::path autostart_file_;
  core::ReminderTiming timing_;
  Hooks hooks_;
  core::ReminderState state_;
  std::string saved_;  // the state file as last written
  bool sleeping_ = false;
  WakeTimer timer_;
  SleepWatch sleep_;
};

}  // namespace qingchuan::gtk
