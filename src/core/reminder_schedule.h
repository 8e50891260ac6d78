// When alarms go off, as pure rules over the local calendar: which days an
// alarm is due on, which alarm a minute announces, the next minute worth
// waking for, and which alarms passed unannounced while nothing was checking.
//
// Each minute of a day announces at most one alarm: the first, in the order
// the alarms were saved, that is due that day at that minute. The others
// sharing the minute stay silent that day.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/local_clock.h"

namespace qingchuan::core {

enum class Repeat { kDaily, kWeekday, kWeekend, kOnce };

/// An alarm that can go off: switched on and set to a valid HH:MM.
struct Alarm {
  std::chrono::minutes at;  // time of day
  std::string content;
  Repeat repeat = Repeat::kDaily;

  bool operator==(const Alarm&) const = default;
};

/// The minutes of one day that have been dealt with (announced, or reported
/// missed); moving to another day forgets them.
class AnnouncedMinutes {
 public:
  AnnouncedMinutes() = default;
  AnnouncedMinutes(LocalDay day, std::set<std::chrono::minutes> minutes) : day_(day), minutes_(std::move(minutes)) {}

  bool has(LocalMinute minute) const;
  void add(LocalMinute minute);
  LocalDay day() const { return day_; }
  const std::set<std::chrono::minutes>& minutes() const { return minutes_; }

 private:
  LocalDay day_{};
  std::set<std::chrono::minutes> minutes_;
};

/// "weekday" is Monday to Friday, "weekend" Saturday and Sunday; "daily" and
/// "once" are due every day (a "once" alarm is switched off once it went off).
bool is_due_on(const Alarm& alarm, LocalDay day);

/// The alarm that `minute` announces: the first in saved order due that day
/// at that time of day.
std::optional<std::size_t> alarm_at(std::span<const Alarm> alarms, LocalMinute minute);

/// The first minute after `now`, within the coming week, at which an alarm
/// goes off; minutes of today already dealt with do not count.
std::optional<LocalMinute> next_due(std::span<const Alarm> alarms, LocalMinute now, const AnnouncedMinutes& announced);

struct MissedAlarm {
  std::size_t index;
  LocalMinute minute;
};

/// The alarms of today whose minute came after `last_checked` and before
/// `now` without being dealt with: for each such minute the alarm it would
/// have announced, in time order. Nothing before today counts, nothing when
/// nothing was ever checked, and nothing when the clock went back.
std::vector<MissedAlarm> missed_alarms(std::span<const Alarm> alarms, std::optional<LocalMinute> last_checked,
                                       LocalMinute now, const AnnouncedMinutes& announced);

}  // namespace qingchuan::core
