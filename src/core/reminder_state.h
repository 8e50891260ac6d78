// The host's copy of the page's alarms and what it has done with them. The
// page owns the alarms and hands the host its list whenever it changes; the
// host keeps this copy only to remind while the page is not running, plus
// what the page must learn later: the "once" alarms it announced (for the
// page to switch off) and today's missed reminders.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/local_clock.h"
#include "core/reminder_schedule.h"

namespace qingchuan::core {

/// At most this many alarms are kept, and as many retired or missed ones.
inline constexpr std::size_t kMaxAlarms = 1000;

/// A reminder to be given once more ("5 分钟后提醒"), at a moment in seconds
/// since the epoch: it is due after so many seconds, whatever the clock shows.
struct Snooze {
  std::int64_t at;
  Alarm alarm;

  bool operator==(const Snooze&) const = default;
};

struct ReminderState {
  std::vector<Alarm> alarms;  // the alarms that can go off, in saved order
  bool background = true;     // closing the window keeps reminding
  bool autostart = false;     // reminding starts at login
  std::optional<LocalMinute> last_checked;
  AnnouncedMinutes announced;
  std::vector<Alarm> retired_once;  // announced "once" alarms the page has not switched off yet
  LocalDay missed_day{};
  std::vector<Alarm> missed;    // the missed reminders of missed_day
  bool notice_shown = false;    // the first close into the background has been explained
  std::vector<Snooze> snoozed;  // in the order they were asked for
};

/// The page's list and its two settings, as handed over by the page.
struct SyncRequest {
  std::vector<Alarm> alarms;
  bool background = true;
  bool autostart = false;
};

struct CheckOutcome {
  std::optional<Alarm> due;   // to announce now
  std::vector<Alarm> missed;  // passed unannounced since the last check, in time order
};

/// Moves the state on to `now`: finds what was missed since the last check
/// and what is due now, marks their minutes as dealt with, switches "once"
/// alarms among them off (keeping them for the page), and records `now` as
/// checked.
CheckOutcome check(ReminderState& state, LocalMinute now);

/// Takes the page's new list and settings. A "once" alarm that the host has
/// announced stays off even when the list still has it on, until the page
/// has been told (take_retired_once).
void apply_sync(ReminderState& state, SyncRequest request);

/// The announced "once" alarms, handed to the page once.
std::vector<Alarm> take_retired_once(ReminderState& state);

/// Today's missed reminders (none when they were found on another day).
std::vector<Alarm> missed_on(const ReminderState& state, LocalDay today);

/// Gives `alarm` once more at `at`.
void snooze(ReminderState& state, const Alarm& alarm, std::int64_t at);

/// The snoozed reminders due at `now` (seconds since the epoch), taken out.
std::vector<Alarm> take_due_snoozes(ReminderState& state, std::int64_t now);

/// The moment of the earliest snoozed reminder.
std::optional<std::int64_t> next_snooze(const ReminderState& state);

/// Whether closing the window should leave the app reminding: the switch is
/// on and an alarm or a snoozed reminder is still to come.
bool reminds_in_background(const ReminderState& state);

}  // namespace qingchuan::core
